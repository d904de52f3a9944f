/*
 * Lets time pass: the inherited step counts it, and update ignores the progress. A reversed wait
 * is simply another wait of the same duration.
 */
#include "engine/actions/DelayTime.h"

namespace engine {

DelayTime* DelayTime::create(float duration) {
    auto* action = new DelayTime();
    action->initWithDuration(duration);
    action->autorelease();
    return action;
}

DelayTime* DelayTime::clone() const { return create(_duration); }
FiniteTimeAction* DelayTime::reverse() const { return clone(); }
void DelayTime::startWithTarget(Node* target) { ActionInterval::startWithTarget(target); }
void DelayTime::update(float) {}

}  // namespace engine
