/*
 * Declares a fade whose end opacity is set at creation and whose start opacity is read from the
 * target.
 */
#pragma once
#include "engine/actions/ActionInterval.h"
#include "engine/base/Types.h"

namespace engine {

// Fades the target's opacity to a value.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    FadeTo* clone() const override;
    FiniteTimeAction* reverse() const override;
    bool onlyChangesAppearance() const override { return true; }
    void startWithTarget(Node* target) override;
    void update(float progress) override;

private:
    // Each start overwrites _from; _to is set by create().
    uint8_t _from = 255, _to = 255;
};

}  // namespace engine
