/*
 * Sets a node up to the director's window size, read in init(), with its position ignoring the
 * anchor.
 */
#include "engine/scene/Layer.h"

#include "engine/runtime/Director.h"

namespace engine {

Layer* Layer::create() { return createAutoreleased<Layer>(); }

bool Layer::init() {
    if (!Node::init()) return false;
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

}  // namespace engine
