/*
 * Brings the target's scale from its value at the start to fixed end values, each axis blended on
 * its own.
 */
#include "engine/actions/ScaleTo.h"

#include "engine/scene/Node.h"

namespace engine {

ScaleTo* ScaleTo::create(float duration, float scale) { return create(duration, scale, scale); }

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    auto* action = new ScaleTo();
    action->initWithDuration(duration);
    action->_endX = scaleX;
    action->_endY = scaleY;
    action->autorelease();
    return action;
}

ScaleTo* ScaleTo::clone() const { return create(_duration, _endX, _endY); }
// The reverse is a copy with the same end scale; it does not return to the starting one.
FiniteTimeAction* ScaleTo::reverse() const { return clone(); }

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startX = target ? target->getScaleX() : 1;
    _startY = target ? target->getScaleY() : 1;
}

void ScaleTo::update(float progress) {
    if (!_target) return;
    // The end values are written directly, so the final scale carries no rounding from the blend.
    if (progress >= 1) {
        _target->setScale(_endX, _endY);
    } else {
        _target->setScale(_startX + (_endX - _startX) * progress, _startY + (_endY - _startY) * progress);
    }
}

}  // namespace engine
