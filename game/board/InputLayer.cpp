/*
 * Listens for touches from init until the layer leaves the scene, and turns each touch that begins
 * into one dismiss request to the hub.
 */
#include "game/board/InputLayer.h"

#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerTouchAllAtOnce.h"
#include "game/scene/GameScene.h"

InputLayer* InputLayer::create() { return engine::createAutoreleased<InputLayer>(); }

bool InputLayer::init() {
    if (!engine::Layer::init()) return false;
    _listener = engine::EventListenerTouchAllAtOnce::create();
    _listener->onTouchesBegan = [this](const std::vector<engine::Touch*>& touches) { onTouchesBegan(touches); };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(_listener, this);
    return true;
}

void InputLayer::onExit() {
    // Clearing the pointer makes a second exit skip the removal. Since init alone registers the
    // listener, the layer hears no touches after its first exit.
    if (_listener) {
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(_listener);
        _listener = nullptr;
    }
    engine::Layer::onExit();
}

void InputLayer::onTouchesBegan(const std::vector<engine::Touch*>& touches) {
    for (size_t i = 0; i < touches.size(); ++i) GameScene::sharedGameScene()->dismissOpenDialog();
}
