/*
 * Multiplies the target's scale by a factor per axis, moving linearly from the scale read at the
 * start to the product.
 */
#include "engine/actions/ScaleBy.h"

#include "engine/scene/Node.h"

namespace engine {

ScaleBy* ScaleBy::create(float duration, float factor) { return create(duration, factor, factor); }

ScaleBy* ScaleBy::create(float duration, float factorX, float factorY) {
    auto* action = new ScaleBy();
    action->initWithDuration(duration);
    action->_factorX = factorX;
    action->_factorY = factorY;
    action->autorelease();
    return action;
}

ScaleBy* ScaleBy::clone() const { return create(_duration, _factorX, _factorY); }

FiniteTimeAction* ScaleBy::reverse() const {
    // A factor of 2 reverses to 0.5. A factor of 0 has no reciprocal, so 0 is passed on instead of
    // dividing by zero.
    return create(_duration, _factorX != 0 ? 1 / _factorX : 0, _factorY != 0 ? 1 / _factorY : 0);
}

void ScaleBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startX = target ? target->getScaleX() : 1;
    _startY = target ? target->getScaleY() : 1;
}

void ScaleBy::update(float progress) {
    if (!_target) return;
    // With a start of 2 and a factor of 3 the end is 6, and progress 0.5 gives 4.
    float endX = _startX * _factorX, endY = _startY * _factorY;
    if (progress >= 1) {
        _target->setScale(endX, endY);
    } else {
        _target->setScale(_startX + (endX - _startX) * progress, _startY + (endY - _startY) * progress);
    }
}

}  // namespace engine
