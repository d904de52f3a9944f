#pragma once
#include "engine/actions/ActionInterval.h"
#include "engine/base/Types.h"

namespace engine {

// Fades the target's opacity to 0; the reverse is a fade in.
class FadeOut : public ActionInterval {
public:
    static FadeOut* create(float duration);
    FadeOut* clone() const override;
    FiniteTimeAction* reverse() const override;
    bool onlyChangesAppearance() const override { return true; }
    void startWithTarget(Node* target) override;
    void update(float progress) override;

private:
    uint8_t _from = 255;
};

}  // namespace engine
