#include "engine/actions/FadeTo.h"

#include "engine/actions/OpacityLerp.h"
#include "engine/scene/Node.h"

namespace engine {

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    auto* action = new FadeTo();
    action->initWithDuration(duration);
    action->_to = opacity;
    action->autorelease();
    return action;
}

FadeTo* FadeTo::clone() const { return create(_duration, _to); }

// Back to the opacity the fade started from (fully opaque when it has not started).
FiniteTimeAction* FadeTo::reverse() const { return create(_duration, _from); }

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _from = target ? target->getOpacity() : 255;
}

void FadeTo::update(float progress) {
    if (_target) _target->setOpacity(lerpOpacity(_from, _to, progress));
}

}  // namespace engine
