#pragma once
#include "engine/actions/Action.h"

namespace engine {

// An action with a duration in seconds.
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return _duration; }
    void setDuration(float duration) { _duration = duration; }
    FiniteTimeAction* clone() const override = 0;
    // The action that undoes this one (for relative actions), or a copy where there is
    // nothing to undo.
    virtual FiniteTimeAction* reverse() const = 0;
    // Time of the last step beyond the end (0 while running); a sequence passes it on.
    virtual float getOverrun() const { return 0; }

protected:
    float _duration = 0;
};

}  // namespace engine
