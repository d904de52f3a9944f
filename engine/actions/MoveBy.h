#pragma once
#include "engine/actions/ActionInterval.h"
#include "engine/base/Types.h"

namespace engine {

// Moves the target by a delta; the reverse moves back.
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    MoveBy* clone() const override;
    FiniteTimeAction* reverse() const override;
    bool onlyChangesAppearance() const override { return true; }
    void startWithTarget(Node* target) override;
    void update(float progress) override;

private:
    Vec2 _delta, _start, _previous;
};

}  // namespace engine
