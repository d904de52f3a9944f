#pragma once
#include <functional>

#include "engine/scene/Node.h"

namespace engine {

// An item of a Menu: a node with a callback that the menu calls when a touch that began on
// the item ends on it. Centred on its position.
class MenuItem : public Node {
public:
    using Callback = std::function<void(Ref* sender)>;

    virtual void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }
    bool isSelected() const { return _selected; }
    void setCallback(Callback callback) { _callback = std::move(callback); }

    // Called by the menu: pressed, released outside, released inside.
    virtual void selected() { _selected = true; }
    virtual void unselected() { _selected = false; }
    virtual void activate();

    // The item's rectangle in its parent's (the menu's) coordinates.
    Rect rect() const { return getBoundingBox(); }

protected:
    MenuItem();
    bool initWithCallback(Callback callback);
    Callback _callback;
    bool _enabled = true;
    bool _selected = false;
};

}  // namespace engine
