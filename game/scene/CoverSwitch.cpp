/*
 * Changes what the screen shows behind a black cover: one chain of actions on a single layer fades
 * it in, runs the caller's steps in order and fades it out again. addTo must come before run,
 * which uses the cover that addTo stores. The running flag decides whether the cover's listener
 * passes a touch on.
 */
#include "game/scene/CoverSwitch.h"

#include "engine/actions/CallFunc.h"
#include "engine/actions/FadeTo.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Types.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerTouchAllAtOnce.h"
#include "engine/scene/LayerColor.h"

namespace {
constexpr float kFadeSeconds = 0.5f;
}

void CoverSwitch::addTo(engine::Node* hub, int tag, std::function<void()> touched) {
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    auto* cover = engine::LayerColor::create(engine::Color4B(0, 0, 0, 255), window.width, window.height);
    cover->setOpacity(0);
    hub->addChild(cover, tag, tag);
    _cover = cover;
    auto* listener = engine::EventListenerTouchAllAtOnce::create();
    listener->onTouchesBegan = [this, touched = std::move(touched)](const std::vector<engine::Touch*>&) {
        if (_running) touched();
    };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, cover);
}

void CoverSwitch::run(const std::vector<std::function<void()>>& steps, std::function<void()> ended) {
    std::vector<engine::FiniteTimeAction*> actions{engine::FadeTo::create(kFadeSeconds, 255)};
    for (const auto& step : steps) actions.push_back(engine::CallFunc::create(step));
    actions.push_back(engine::FadeTo::create(kFadeSeconds, 0));
    actions.push_back(engine::CallFunc::create([this, ended = std::move(ended)] {
        _running = false;
        ended();
    }));
    _running = true;
    // Stopping the old chain drops its steps not yet run and its ended call, so only the latest
    // run reports its end.
    _cover->stopAllActions();
    _cover->runAction(engine::Sequence::create(actions));
}
