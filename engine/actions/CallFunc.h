/*
 * Wraps a std::function as an instant action; clone and reverse both give a new action holding the
 * same function.
 */
#pragma once
#include <functional>

#include "engine/actions/ActionInstant.h"

namespace engine {

// Calls a function once.
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> function);
    CallFunc* clone() const override;
    FiniteTimeAction* reverse() const override;
    void execute() override;

private:
    std::function<void()> _function;
};

}  // namespace engine
