/*
 * Holds a set of alternative items of which only the current one is a child. The list retains
 * every item, so those not shown stay alive; a change of state swaps the child and takes over its
 * size. Presses are passed on to the shown item so that it changes its look.
 */
#include "engine/scene/MenuItemToggle.h"

namespace engine {

MenuItemToggle* MenuItemToggle::createWithCallback(Callback callback, const std::vector<MenuItem*>& items) {
    auto* toggle = new MenuItemToggle();
    if (toggle->initWithCallback(std::move(callback), items)) {
        toggle->autorelease();
        return toggle;
    }
    delete toggle;
    return nullptr;
}

MenuItemToggle::~MenuItemToggle() {
    for (MenuItem* item : _subItems) item->release();
}

bool MenuItemToggle::initWithCallback(Callback callback, const std::vector<MenuItem*>& items) {
    if (!MenuItem::initWithCallback(std::move(callback))) return false;
    for (MenuItem* item : items) {
        if (!item) continue;
        item->retain();
        _subItems.push_back(item);
    }
    if (_subItems.empty()) return false;
    // An index out of range means that nothing is shown yet, so the call below neither returns
    // early nor removes a child.
    _selectedIndex = ~0u;
    setSelectedIndex(0);
    return true;
}

void MenuItemToggle::setSelectedIndex(unsigned index) {
    if (index >= _subItems.size() || index == _selectedIndex) return;
    // Without cleanup the outgoing item keeps its actions and timers for its next turn.
    if (MenuItem* shown = getSelectedItem()) removeChild(shown, false);
    _selectedIndex = index;
    MenuItem* item = _subItems[index];
    Size size = item->getContentSize();
    setContentSize(size);
    item->setPosition(size.width / 2, size.height / 2);
    addChild(item);
}

MenuItem* MenuItemToggle::getSelectedItem() const {
    return _selectedIndex < _subItems.size() ? _subItems[_selectedIndex] : nullptr;
}

void MenuItemToggle::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    // Hidden states are told too, so that a later switch shows the right look.
    for (MenuItem* item : _subItems) item->setEnabled(enabled);
}

void MenuItemToggle::selected() {
    MenuItem::selected();
    if (MenuItem* item = getSelectedItem()) item->selected();
}

void MenuItemToggle::unselected() {
    MenuItem::unselected();
    if (MenuItem* item = getSelectedItem()) item->unselected();
}

void MenuItemToggle::activate() {
    // With two states, index 1 goes to (1 + 1) % 2 = 0. The state advances even when no callback
    // is set.
    if (!_enabled) return;
    // Show the next state first so that the callback reads the new index.
    setSelectedIndex((_selectedIndex + 1) % static_cast<unsigned>(_subItems.size()));
    MenuItem::activate();
}

}  // namespace engine
