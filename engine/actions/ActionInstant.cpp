/*
 * Runs execute once per start: _done is set before the call, so a nested step cannot repeat it.
 */
#include "engine/actions/ActionInstant.h"

namespace engine {

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _done = false;
    _lastDt = 0;
}

void ActionInstant::step(float dt) {
    if (_done) return;
    _done = true;
    _lastDt = dt > 0 ? dt : 0;
    execute();
}

}  // namespace engine
