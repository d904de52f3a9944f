/*
 * Moves the target by an offset, comparing its position with the last one written here to detect
 * moves made elsewhere.
 */
#include "engine/actions/MoveBy.h"

#include "engine/scene/Node.h"

namespace engine {

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    auto* action = new MoveBy();
    action->initWithDuration(duration);
    action->_delta = delta;
    action->autorelease();
    return action;
}

MoveBy* MoveBy::clone() const { return create(_duration, _delta); }
FiniteTimeAction* MoveBy::reverse() const { return create(_duration, -_delta); }

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = _previous = target ? target->getPosition() : Vec2::ZERO;
}

void MoveBy::update(float progress) {
    if (!_target) return;
    // Moves made by others meanwhile (another action, the game) add to ours.
    Vec2 current = _target->getPosition();
    // Example: if the last write was x = 10 and the node is now at x = 15, _start shifts by 5, and
    // so does the rest of the path.
    if (current != _previous) _start = _start + (current - _previous);
    Vec2 position = progress >= 1 ? _start + _delta : _start + _delta * progress;
    _target->setPosition(position);
    _previous = position;
}

}  // namespace engine
