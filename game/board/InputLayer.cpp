#include "game/board/InputLayer.h"

#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerTouchAllAtOnce.h"
#include "game/board/GameLayer.h"
#include "game/menus/SettingLayer.h"
#include "game/menus/TargetLayer.h"
#include "game/scene/GameScene.h"
#include "game/scene/NotificationLayer.h"
#include "game/scene/TutorialLayer.h"

InputLayer* InputLayer::create() { return engine::createAutoreleased<InputLayer>(); }

bool InputLayer::init() {
    if (!engine::Layer::init()) return false;
    _listener = engine::EventListenerTouchAllAtOnce::create();
    _listener->onTouchesBegan = [this](const std::vector<engine::Touch*>& touches) { onTouchesBegan(touches); };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(_listener, this);
    return true;
}

void InputLayer::onExit() {
    if (_listener) {
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(_listener);
        _listener = nullptr;
    }
    engine::Layer::onExit();
}

void InputLayer::onTouchesBegan(const std::vector<engine::Touch*>& touches) {
    for (size_t i = 0; i < touches.size(); ++i) dismissOpenDialog();
}

void InputLayer::dismissOpenDialog() {
    GameScene* hub = GameScene::sharedGameScene();
    if (TargetLayer* target = hub->getTargetLayer()) {
        target->closeTarget();
    } else if (SettingLayer* setting = hub->getSettingLayer()) {
        setting->closeSetting();
    } else if (NotificationLayer* notify = hub->getNotifyLayer()) {
        notify->closeTarget();
        if (GameLayer* board = hub->getGameLayer()) board->setControlButtonEnable(true, 0);
    } else if (TutorialLayer* tutorial = hub->getTutorialLayer()) {
        if (tutorial->getCanTouch()) tutorial->closeTarget();
    }
}
