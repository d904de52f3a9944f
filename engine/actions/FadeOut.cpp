/*
 * Captures the target's opacity when the fade starts, then blends from that value down to 0 on
 * each update.
 */
#include "engine/actions/FadeOut.h"

#include "engine/actions/FadeIn.h"
#include "engine/actions/OpacityLerp.h"
#include "engine/scene/Node.h"

namespace engine {

FadeOut* FadeOut::create(float duration) {
    auto* action = new FadeOut();
    action->initWithDuration(duration);
    action->autorelease();
    return action;
}

FadeOut* FadeOut::clone() const { return create(_duration); }
// The fade in receives only the duration; the opacity held in _from is not passed on.
FiniteTimeAction* FadeOut::reverse() const { return FadeIn::create(_duration); }

void FadeOut::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _from = target ? target->getOpacity() : 255;
}

void FadeOut::update(float progress) {
    if (_target) _target->setOpacity(lerpOpacity(_from, 0, progress));
}

}  // namespace engine
