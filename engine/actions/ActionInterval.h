#pragma once
#include "engine/actions/FiniteTimeAction.h"

namespace engine {

// A finite action driven by update(progress) with progress from 0 to 1. Time is taken from
// the frame's dt; the last step always calls update(1) so end values are exact. An action
// counts as finished once its elapsed time is within 1e-4 s of its duration, so 30 frames of
// 1/60 s finish a 0.5 s action. Time left over past the end is passed on by sequences.
class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    virtual void update(float progress) = 0;
    float getElapsed() const { return _elapsed; }
    // Time of the last step beyond the duration.
    float getOverrun() const override;

protected:
    bool initWithDuration(float duration);
    double _elapsed = 0;
    bool _firstTick = true;
};

}  // namespace engine
