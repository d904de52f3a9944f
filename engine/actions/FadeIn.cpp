/*
 * Raises a node's opacity to 255 from whatever it was when the action started, blending through
 * lerpOpacity on each update.
 */
#include "engine/actions/FadeIn.h"

#include "engine/actions/FadeOut.h"
#include "engine/actions/OpacityLerp.h"
#include "engine/scene/Node.h"

namespace engine {

FadeIn* FadeIn::create(float duration) {
    auto* action = new FadeIn();
    action->initWithDuration(duration);
    action->autorelease();
    return action;
}

FadeIn* FadeIn::clone() const { return create(_duration); }
FiniteTimeAction* FadeIn::reverse() const { return FadeOut::create(_duration); }

void FadeIn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Read anew at each start, so a repeated fade begins from the opacity the node has then.
    _from = target ? target->getOpacity() : 0;
}

void FadeIn::update(float progress) {
    if (_target) _target->setOpacity(lerpOpacity(_from, 255, progress));
}

}  // namespace engine
