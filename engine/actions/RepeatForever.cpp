#include "engine/actions/RepeatForever.h"

namespace engine {

RepeatForever* RepeatForever::create(FiniteTimeAction* action) {
    if (!action) return nullptr;
    auto* repeat = new RepeatForever();
    action->retain();
    repeat->_inner = action;
    repeat->autorelease();
    return repeat;
}

RepeatForever::~RepeatForever() {
    if (_inner) _inner->release();
}

RepeatForever* RepeatForever::clone() const { return create(_inner->clone()); }

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    _inner->startWithTarget(target);
}

void RepeatForever::step(float dt) {
    if (!_target) return;
    float time = dt > 0 ? dt : 0;
    _inner->step(time);
    // Each round that ends starts the next with the time left over. A round that takes no
    // time (only instants) restarts once per frame rather than looping here forever.
    while (_target && _inner->isDone()) {
        float overrun = _inner->getOverrun();
        _inner->stop();
        _inner->startWithTarget(_target);
        if (overrun <= 0 || overrun >= time) break;
        time = overrun;
        _inner->step(time);
    }
}

}  // namespace engine
