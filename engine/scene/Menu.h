#pragma once
#include <vector>

#include "engine/scene/Layer.h"
#include "engine/scene/MenuItem.h"

namespace engine {

class EventListenerTouchOneByOne;
struct Touch;

// A full-window layer of menu items, placed at the window centre by default. Like every
// layer its anchor does not move it or its items. It claims and swallows a touch that
// begins on one of its enabled, visible items (while the menu itself is enabled and
// visible in the tree); the item shows its selected picture while the touch is on it and
// fires when the touch ends on it.
class Menu : public Layer {
public:
    static Menu* create();
    static Menu* createWithItems(const std::vector<MenuItem*>& items);
    template <class... Items>
    static Menu* create(Items*... items) {
        return createWithItems(std::vector<MenuItem*>{items...});
    }
    ~Menu() override;
    bool initWithItems(const std::vector<MenuItem*>& items);

    void addItem(MenuItem* item);  // addChild with the item's own z-order and tag
    // Fires one of the menu's items as a tap that began and ended on it would, if a tap could
    // press it now: the menu and the item enabled, visible and on screen, no touch holding an
    // item down. Keys press buttons this way. True when the item fired.
    bool activateItem(MenuItem* item);
    void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }

    // Stack the items centred on the menu's origin, first item on top / leftmost.
    void alignItemsVerticallyWithPadding(float padding);
    void alignItemsHorizontallyWithPadding(float padding);

    void onEnter() override;
    void onExit() override;

private:
    MenuItem* itemForTouch(const Touch& touch) const;
    bool onTouchBegan(Touch* touch);
    void onTouchMoved(Touch* touch);
    void onTouchEnded(Touch* touch);
    void onTouchCancelled(Touch* touch);

    bool _enabled = true;
    MenuItem* _selectedItem = nullptr;
    EventListenerTouchOneByOne* _listener = nullptr;
};

}  // namespace engine
