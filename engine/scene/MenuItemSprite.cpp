/*
 * Keeps up to three picture nodes as children and picks which one is visible. A change of state
 * goes to MenuItem first, which stores the flag, and updateImagesVisibility then works out the
 * choice afresh from the flags. The image pointers hold no references of their own: the child list
 * keeps the pictures alive.
 */
#include "engine/scene/MenuItemSprite.h"

namespace engine {

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Callback callback) {
    return create(normal, selected, nullptr, std::move(callback));
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, Callback callback) {
    auto* item = new MenuItemSprite();
    if (item->initWithNormalSprite(normal, selected, disabled, std::move(callback))) {
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}

bool MenuItemSprite::initWithNormalSprite(Node* normal, Node* selected, Node* disabled, Callback callback) {
    // The normal picture is required, because updateImagesVisibility uses it without a test.
    if (!normal || !initWithCallback(std::move(callback))) return false;
    // The pictures fill the item: their lower-left corner is the item's origin.
    for (Node* image : {normal, selected, disabled}) {
        if (!image) continue;
        image->setAnchorPoint(Vec2::ZERO);
        image->setPosition(Vec2::ZERO);
        addChild(image);
    }
    _normal = normal;
    _selectedImage = selected;
    _disabled = disabled;
    setContentSize(normal->getContentSize());
    updateImagesVisibility();
    return true;
}

void MenuItemSprite::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

void MenuItemSprite::selected() {
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

// Disabled wins over pressed. A missing picture falls back to the normal one, so a pressed item
// without a selected picture looks unchanged.
void MenuItemSprite::updateImagesVisibility() {
    bool showDisabled = !_enabled && _disabled;
    bool showSelected = _enabled && _selected && _selectedImage;
    _normal->setVisible(!showDisabled && !showSelected);
    if (_selectedImage) _selectedImage->setVisible(showSelected);
    if (_disabled) _disabled->setVisible(showDisabled);
}

}  // namespace engine
