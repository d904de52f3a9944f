#pragma once
#include "engine/actions/Action.h"
#include "engine/actions/FiniteTimeAction.h"

namespace engine {

// Restarts an action each time it ends, carrying the left-over time into the next round.
class RepeatForever : public Action {
public:
    static RepeatForever* create(FiniteTimeAction* action);
    ~RepeatForever() override;
    RepeatForever* clone() const override;
    bool onlyChangesAppearance() const override { return _inner->onlyChangesAppearance(); }
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    FiniteTimeAction* getInnerAction() const { return _inner; }

private:
    FiniteTimeAction* _inner = nullptr;
};

}  // namespace engine
