#pragma once
#include <vector>

#include "engine/actions/FiniteTimeAction.h"

namespace engine {

// Runs actions one after the other; time left over by one is given to the next, and
// instant actions that follow each other run in the same frame. The reverse runs the
// reversed actions in reverse order.
class Sequence : public FiniteTimeAction {
public:
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    template <class... Actions>
    static Sequence* create(FiniteTimeAction* first, Actions*... rest) {
        return create(std::vector<FiniteTimeAction*>{first, rest...});
    }
    ~Sequence() override;
    Sequence* clone() const override;
    FiniteTimeAction* reverse() const override;
    bool onlyChangesAppearance() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override;
    float getOverrun() const override { return isDone() ? _overrun : 0; }
    const std::vector<FiniteTimeAction*>& getActions() const { return _actions; }

private:
    std::vector<FiniteTimeAction*> _actions;
    size_t _current = 0;
    bool _started = false;
    float _overrun = 0;
};

}  // namespace engine
