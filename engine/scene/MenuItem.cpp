#include "engine/scene/MenuItem.h"

namespace engine {

MenuItem::MenuItem() { _anchorPoint = Vec2::ANCHOR_MIDDLE; }

bool MenuItem::initWithCallback(Callback callback) {
    if (!Node::init()) return false;
    _callback = std::move(callback);
    return true;
}

void MenuItem::activate() {
    if (!_enabled || !_callback) return;
    // The callback may remove this item: keep it and its callback alive during the call.
    retain();
    Callback callback = _callback;
    callback(this);
    release();
}

}  // namespace engine
