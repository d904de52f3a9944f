/*
 * Moves a closing dialog off the screen and, in a separate call, takes it apart; slideOut itself
 * removes nothing, so its callback has to see to that.
 */
#include "game/common/DialogMotion.h"

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/Sequence.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Node.h"

void DialogMotion::slideOut(engine::Node* dialog, std::function<void()> closed) {
    const float height = engine::Director::getInstance()->getWinSize().height;
    dialog->runAction(engine::MoveBy::create(kSlideDuration, engine::Vec2(0, -height)));
    // Runs beside the move: after 0.15 s of the 0.3 s slide the dialog is half a window down and
    // the callback fires.
    dialog->runAction(engine::Sequence::create(engine::DelayTime::create(kSlideDuration / 2),
                                               engine::CallFunc::create(std::move(closed))));
}

void DialogMotion::remove(engine::Node* dialog) {
    dialog->stopAllActions();
    dialog->removeAllChildren();
    dialog->removeFromParentAndCleanup(true);
}
