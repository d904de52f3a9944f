/*
 * Turns the target by an angle relative to the rotation it has when the action starts.
 */
#include "engine/actions/RotateBy.h"

#include "engine/scene/Node.h"

namespace engine {

RotateBy* RotateBy::create(float duration, float degrees) {
    auto* action = new RotateBy();
    action->initWithDuration(duration);
    action->_degrees = degrees;
    action->autorelease();
    return action;
}

RotateBy* RotateBy::clone() const { return create(_duration, _degrees); }
FiniteTimeAction* RotateBy::reverse() const { return create(_duration, -_degrees); }

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = target ? target->getRotation() : 0;
}

void RotateBy::update(float progress) {
    if (!_target) return;
    // Computed from _start each time, so rotations set elsewhere meanwhile are overwritten. With
    // _start 30 and _degrees 90, progress 0.5 gives 75.
    _target->setRotation(progress >= 1 ? _start + _degrees : _start + _degrees * progress);
}

}  // namespace engine
