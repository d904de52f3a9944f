/*
 * Declares a move whose end is fixed at creation and whose start is read from the target.
 */
#pragma once
#include "engine/actions/ActionInterval.h"
#include "engine/base/Types.h"

namespace engine {

// Moves the target to a position.
class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float duration, const Vec2& position);
    MoveTo* clone() const override;
    FiniteTimeAction* reverse() const override;
    bool onlyChangesAppearance() const override { return true; }
    void startWithTarget(Node* target) override;
    void update(float progress) override;

private:
    // _start is filled by startWithTarget(), so clone() copies only the duration and _end.
    Vec2 _start, _end;
};

}  // namespace engine
