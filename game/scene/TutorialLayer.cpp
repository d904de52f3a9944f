#include "game/scene/TutorialLayer.h"

#include <algorithm>

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/Sequence.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Sprite.h"
#include "game/board/GameLayer.h"
#include "game/board/InputLayer.h"
#include "game/common/CommonFunction.h"
#include "game/scene/GameScene.h"

TutorialLayer* TutorialLayer::create() { return engine::createAutoreleased<TutorialLayer>(); }

bool TutorialLayer::init() {
    if (!engine::Layer::init()) return false;
    _canTouch = false;
    initInterfaces();
    CommonFunction::fitDialog(this, 0);
    runAction(engine::Sequence::create(engine::DelayTime::create(kTouchDelay),
                                       engine::CallFunc::create([this] { enableTouch(); })));
    // The tag doubles as the z order, so the input layer (1) lies above the picture (0).
    addChild(InputLayer::create(), kTagInput, kTagInput);
    return true;
}

void TutorialLayer::initInterfaces() {
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    auto* picture =
        engine::Sprite::createWithSpriteFrameName(CommonFunction::isJapanese() ? "help_jp.png" : "help_en.png");
    // At three fifths of the window's height, or lower where that would cover the header's
    // bottom (a tablet's window is short for its width).
    const GameScene* hub = GameScene::sharedGameScene();
    const float headerBottom = hub ? hub->getMaxViewY() : win.height;
    const float highest = headerBottom - kHeaderGap - picture->getContentSize().height / 2;
    picture->setPosition(win.width / 2, std::min(win.height * 0.6f, highest));
    addChild(picture, kTagPicture, kTagPicture);
}

void TutorialLayer::enableTouch() { _canTouch = true; }

void TutorialLayer::closeTarget() {
    // The header stays locked while the guided first moves run (the hub's rule).
    GameScene* hub = GameScene::sharedGameScene();
    // The callback captures the hub, not this layer, so it needs nothing from the overlay that is
    // being closed. The board is looked up when the callback runs, and without a board no arrow is
    // shown.
    hub->closeDialog(this, [hub] {
        if (GameLayer* board = hub->getGameLayer()) board->showArrow1();
    });
}

void TutorialLayer::dismiss() {
    // A tap before the delay has passed is dropped, not kept for later.
    if (_canTouch) closeTarget();
}
