#pragma once
#include "engine/actions/ActionInterval.h"
#include "engine/base/Types.h"

namespace engine {

// Multiplies the target's scale by a factor; the reverse divides it back.
class ScaleBy : public ActionInterval {
public:
    static ScaleBy* create(float duration, float factor);
    static ScaleBy* create(float duration, float factorX, float factorY);
    ScaleBy* clone() const override;
    FiniteTimeAction* reverse() const override;
    bool onlyChangesAppearance() const override { return true; }
    void startWithTarget(Node* target) override;
    void update(float progress) override;

private:
    float _factorX = 1, _factorY = 1, _startX = 1, _startY = 1;
};

}  // namespace engine
