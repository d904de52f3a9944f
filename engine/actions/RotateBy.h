#pragma once
#include "engine/actions/ActionInterval.h"
#include "engine/base/Types.h"

namespace engine {

// Rotates the target by degrees (clockwise); the reverse turns back.
class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float degrees);
    RotateBy* clone() const override;
    FiniteTimeAction* reverse() const override;
    bool onlyChangesAppearance() const override { return true; }
    void startWithTarget(Node* target) override;
    void update(float progress) override;

private:
    float _degrees = 0, _start = 0;
};

}  // namespace engine
