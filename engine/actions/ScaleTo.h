/*
 * Declares an interval action that keeps a start and an end scale for each axis and takes either
 * one scale or two at creation.
 */
#pragma once
#include "engine/actions/ActionInterval.h"
#include "engine/base/Types.h"

namespace engine {

// Scales the target to a scale (per axis).
class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    ScaleTo* clone() const override;
    FiniteTimeAction* reverse() const override;
    // Sequence and RepeatForever derive their own answer from that of the actions they hold.
    bool onlyChangesAppearance() const override { return true; }
    void startWithTarget(Node* target) override;
    void update(float progress) override;

private:
    float _startX = 1, _startY = 1, _endX = 1, _endY = 1;
};

}  // namespace engine
