/*
 * Moves the target in a straight line from its position at the start to a fixed end position.
 */
#include "engine/actions/MoveTo.h"

#include "engine/scene/Node.h"

namespace engine {

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    auto* action = new MoveTo();
    action->initWithDuration(duration);
    action->_end = position;
    action->autorelease();
    return action;
}

MoveTo* MoveTo::clone() const { return create(_duration, _end); }
// The reverse heads for the same _end, not back to _start.
FiniteTimeAction* MoveTo::reverse() const { return clone(); }

void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = target ? target->getPosition() : Vec2::ZERO;
}

void MoveTo::update(float progress) {
    if (!_target) return;
    // Writing _end itself lands exactly there, without rounding from the blend.
    if (progress >= 1) {
        _target->setPosition(_end);
    } else {
        _target->setPosition(_start + (_end - _start) * progress);
    }
}

}  // namespace engine
