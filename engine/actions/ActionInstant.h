#pragma once
#include "engine/actions/FiniteTimeAction.h"

namespace engine {

// A zero-length action that does its work on its first step.
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return _done; }
    // An instant takes no time: all of the step's time is left over.
    float getOverrun() const override { return _done ? _lastDt : 0; }
    virtual void execute() = 0;

private:
    bool _done = false;
    float _lastDt = 0;
};

}  // namespace engine
