/*
 * Turns touches and direct activations into presses of child items, and lays those items out in a
 * column or a row. The touch listener is made during initialisation, registered when the menu
 * enters the running scene and removed when it leaves. A touch that begins on an item stores that
 * item in _selectedItem, and its later moves, end or cancel act on it. While it is set, neither a
 * second touch nor activateItem can press anything.
 */
#include "engine/scene/Menu.h"

#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"

namespace engine {

Menu* Menu::create() { return createWithItems({}); }

Menu* Menu::createWithItems(const std::vector<MenuItem*>& items) {
    auto* menu = new Menu();
    if (menu->initWithItems(items)) {
        menu->autorelease();
        return menu;
    }
    delete menu;
    return nullptr;
}

Menu::~Menu() {
    // Null when initWithItems returned early, before it made the listener.
    if (_listener) {
        Director::getInstance()->getEventDispatcher()->removeEventListener(_listener);
        _listener->release();
    }
}

bool Menu::initWithItems(const std::vector<MenuItem*>& items) {
    if (!Layer::init()) return false;
    Size window = Director::getInstance()->getWinSize();
    // The position names the layer's lower-left corner, so an item at (0, 0) appears at the
    // window's centre: (480, 320) in a 960 x 640 window.
    setPosition(window.width / 2, window.height / 2);
    for (MenuItem* item : items) addItem(item);

    _listener = EventListenerTouchOneByOne::create();
    _listener->retain();
    _listener->setSwallowTouches(true);
    // These handlers capture a bare this, which is why the destructor removes the listener.
    _listener->onTouchBegan = [this](Touch* touch) { return onTouchBegan(touch); };
    _listener->onTouchMoved = [this](Touch* touch) { onTouchMoved(touch); };
    _listener->onTouchEnded = [this](Touch* touch) { onTouchEnded(touch); };
    _listener->onTouchCancelled = [this](Touch* touch) { onTouchCancelled(touch); };
    return true;
}

void Menu::addItem(MenuItem* item) {
    if (item) addChild(item, item->getLocalZOrder(), item->getTag());
}

void Menu::onEnter() {
    Layer::onEnter();
    if (!_listener->isRegistered())
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(_listener, this);
}

void Menu::onExit() {
    Director::getInstance()->getEventDispatcher()->removeEventListener(_listener);
    // An item still held is let go here; otherwise it would stay pressed, and the menu would
    // refuse every touch after entering again.
    if (_selectedItem) {
        _selectedItem->unselected();
        _selectedItem = nullptr;
    }
    Layer::onExit();
}

bool Menu::activateItem(MenuItem* item) {
    if (!item || item->getParent() != this || _selectedItem) return false;
    if (!_enabled || !isRunning() || !isVisibleInTree() || !item->isEnabled() || !item->isVisibleInTree()) return false;
    // The callback may remove the menu or the item: keep both alive during the call.
    retain();
    item->retain();
    item->activate();
    item->release();
    release();
    return true;
}

MenuItem* Menu::itemForTouch(const Touch& touch) const {
    Vec2 local = convertToNodeSpace(touch.getLocation());
    const auto& children = getChildren();
    // Front-most first: the last child drawn is the first asked.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (!item || !item->isEnabled() || !item->isVisibleInTree()) continue;
        // Both the touch point and the rectangle are in the menu's own coordinates.
        if (item->rect().containsPoint(local)) return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch) {
    if (!_enabled || !isRunning() || !isVisibleInTree() || _selectedItem) return false;
    MenuItem* item = itemForTouch(*touch);
    if (!item) return false;
    _selectedItem = item;
    item->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch) {
    if (!_selectedItem) return;
    // The item shows its pressed picture only while the touch is over it.
    bool over = itemForTouch(*touch) == _selectedItem;
    if (over && !_selectedItem->isSelected()) _selectedItem->selected();
    if (!over && _selectedItem->isSelected()) _selectedItem->unselected();
}

void Menu::onTouchEnded(Touch* touch) {
    MenuItem* item = _selectedItem;
    if (!item) return;
    // Cleared before the callback runs, so the callback may fire another item through
    // activateItem, and onExit finds nothing left to unselect.
    _selectedItem = nullptr;
    // The callback may remove the menu or the item: keep both alive during the call.
    retain();
    item->retain();
    // Tested before unselected() and the callback, as either may change the item or the tree.
    bool over = itemForTouch(*touch) == item;
    item->unselected();
    if (over) item->activate();
    item->release();
    release();
}

void Menu::onTouchCancelled(Touch*) {
    if (!_selectedItem) return;
    _selectedItem->unselected();
    _selectedItem = nullptr;
}

void Menu::alignItemsVerticallyWithPadding(float padding) {
    const auto& children = getChildren();
    if (children.empty()) return;
    // Starting at -padding cancels the one gap too many that the loop adds: three items 40 high
    // with padding 10 give -10 + 3 * 50 = 140. Hidden children take up room too.
    float height = -padding;
    for (Node* child : children) height += child->getBoundingBox().size.height + padding;
    // From the top down: each item's box starts where the one above ended, centred on x = 0.
    float top = height / 2;
    for (Node* child : children) {
        Rect box = child->getBoundingBox();
        Vec2 position = child->getPosition();
        // Moves by the distance between the box and its place, so any anchor or scale works. With
        // top = 70, a centred 40-high item at y = 0 has its box top at 20 and moves to y = 50.
        child->setPosition(position.x - box.getMidX(), position.y + (top - box.getMaxY()));
        top -= box.size.height + padding;
    }
}

void Menu::alignItemsHorizontallyWithPadding(float padding) {
    const auto& children = getChildren();
    if (children.empty()) return;
    // Widths 100 and 60 with padding 20 give 180, so the boxes span -90 to 10 and 30 to 90.
    float width = -padding;
    for (Node* child : children) width += child->getBoundingBox().size.width + padding;
    // From the left: each item's box starts where the previous one ended, centred on y = 0.
    float left = -width / 2;
    for (Node* child : children) {
        Rect box = child->getBoundingBox();
        Vec2 position = child->getPosition();
        child->setPosition(position.x + (left - box.getMinX()), position.y - box.getMidY());
        left += box.size.width + padding;
    }
}

}  // namespace engine
