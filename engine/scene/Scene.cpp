/*
 * Makes an autoreleased node that takes its size from the director's window once, when init()
 * runs.
 */
#include "engine/scene/Scene.h"

#include "engine/runtime/Director.h"

namespace engine {

Scene* Scene::create() { return createAutoreleased<Scene>(); }

bool Scene::init() {
    if (!Node::init()) return false;
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

}  // namespace engine
