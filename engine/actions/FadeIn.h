#pragma once
#include "engine/actions/ActionInterval.h"
#include "engine/base/Types.h"

namespace engine {

// Fades the target's opacity to 255; the reverse is a fade out.
class FadeIn : public ActionInterval {
public:
    static FadeIn* create(float duration);
    FadeIn* clone() const override;
    FiniteTimeAction* reverse() const override;
    bool onlyChangesAppearance() const override { return true; }
    void startWithTarget(Node* target) override;
    void update(float progress) override;

private:
    uint8_t _from = 0;
};

}  // namespace engine
