/*
 * An interval action whose purpose is to let its duration pass.
 */
#pragma once
#include "engine/actions/ActionInterval.h"
#include "engine/base/Types.h"

namespace engine {

// Waits.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    DelayTime* clone() const override;
    FiniteTimeAction* reverse() const override;
    // A wait alone therefore never makes a hidden node ask for frames; its time is made up later
    // in one step.
    bool onlyChangesAppearance() const override { return true; }
    void startWithTarget(Node* target) override;
    void update(float progress) override;

private:
};

}  // namespace engine
