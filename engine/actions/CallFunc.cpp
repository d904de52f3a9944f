#include "engine/actions/CallFunc.h"

namespace engine {

CallFunc* CallFunc::create(std::function<void()> function) {
    auto* action = new CallFunc();
    action->_function = std::move(function);
    action->autorelease();
    return action;
}

CallFunc* CallFunc::clone() const { return create(_function); }

FiniteTimeAction* CallFunc::reverse() const { return clone(); }

void CallFunc::execute() {
    if (!_function) return;
    // The call may release this action (it can remove its own target): keep it alive.
    retain();
    auto function = _function;
    function();
    release();
}

}  // namespace engine
