#include "engine/actions/Sequence.h"

#include <algorithm>

namespace engine {

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* sequence = new Sequence();
    float duration = 0;
    for (FiniteTimeAction* action : actions) {
        if (!action) continue;
        action->retain();
        sequence->_actions.push_back(action);
        duration += action->getDuration();
    }
    sequence->_duration = duration;
    sequence->autorelease();
    return sequence;
}

Sequence::~Sequence() {
    for (FiniteTimeAction* action : _actions) action->release();
}

Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> copies;
    copies.reserve(_actions.size());
    for (FiniteTimeAction* action : _actions) copies.push_back(action->clone());
    return create(copies);
}

FiniteTimeAction* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    reversed.reserve(_actions.size());
    for (auto it = _actions.rbegin(); it != _actions.rend(); ++it) reversed.push_back((*it)->reverse());
    return create(reversed);
}

bool Sequence::onlyChangesAppearance() const {
    return std::all_of(_actions.begin(), _actions.end(),
                       [](const FiniteTimeAction* action) { return action->onlyChangesAppearance(); });
}

void Sequence::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _current = 0;
    _overrun = 0;
    _started = true;
    if (!_actions.empty()) _actions[0]->startWithTarget(target);
}

void Sequence::stop() {
    if (_started && _current < _actions.size()) _actions[_current]->stop();
    FiniteTimeAction::stop();
}

bool Sequence::isDone() const { return _started && _current >= _actions.size(); }

void Sequence::step(float dt) {
    if (!_started || isDone()) return;
    float time = dt > 0 ? dt : 0;
    // The left-over time of one action goes to the next, so instants that follow each
    // other (and the start of the next interval) happen in the same frame.
    while (_current < _actions.size()) {
        FiniteTimeAction* action = _actions[_current];
        action->step(time);
        // The step may have stopped this sequence (a callback removed the target or
        // stopped its actions): do nothing more.
        if (!_target) return;
        if (!action->isDone()) return;
        time = std::min(time, action->getOverrun());
        action->stop();
        ++_current;
        if (_current < _actions.size()) _actions[_current]->startWithTarget(_target);
    }
    _overrun = time;
}

}  // namespace engine
