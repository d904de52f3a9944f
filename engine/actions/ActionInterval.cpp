/*
 * Adds up frame time in _elapsed and turns it into the progress that subclasses receive in update.
 * initWithDuration sets the length, and startWithTarget rewinds, so the same action can run again.
 */
#include "engine/actions/ActionInterval.h"

#include <algorithm>

namespace engine {

namespace {
constexpr double kFinishTolerance = 1e-4;
}

bool ActionInterval::initWithDuration(float duration) {
    _duration = duration > 0 ? duration : 0;
    _elapsed = 0;
    _firstTick = true;
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _elapsed = 0;
    _firstTick = true;
}

// _firstTick keeps this false until a step has been made, so an action of zero duration still gets
// its update(1).
bool ActionInterval::isDone() const { return !_firstTick && _elapsed >= _duration - kFinishTolerance; }

float ActionInterval::getOverrun() const {
    if (!isDone()) return 0;
    return static_cast<float>(std::max(0.0, _elapsed - _duration));
}

void ActionInterval::step(float dt) {
    if (!_firstTick && isDone()) return;
    _firstTick = false;
    if (dt > 0) _elapsed += dt;
    float progress;
    if (isDone()) {
        progress = 1;  // the last step lands exactly on the end values
    } else {
        progress = static_cast<float>(std::clamp(_elapsed / _duration, 0.0, 1.0));
    }
    update(progress);
}

}  // namespace engine
