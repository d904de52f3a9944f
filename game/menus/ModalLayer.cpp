/*
 * Measures the window once in init for subclasses to lay out by; closing removes the layer with
 * cleanup.
 */
#include "game/menus/ModalLayer.h"

#include "engine/runtime/Director.h"

bool ModalLayer::init() {
    if (!engine::Layer::init()) return false;
    _winSize = engine::Director::getInstance()->getWinSize();
    _winCenter = engine::Vec2(_winSize.width / 2, _winSize.height / 2);
    return true;
}

void ModalLayer::menuCloseCallBack() { removeFromParentAndCleanup(true); }
