#pragma once
#include "engine/base/Ref.h"

namespace engine {

class Node;

// Something that changes a node over time. The action manager calls step(dt) every frame
// until isDone(); the target is set by startWithTarget().
class Action : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    virtual void startWithTarget(Node* target);
    virtual void stop();
    virtual void step(float dt) = 0;
    virtual bool isDone() const = 0;
    // A fresh, unstarted copy.
    virtual Action* clone() const = 0;
    // True when its steps change nothing but how the target looks (no calls, no other
    // effects): while the target is hidden, its steps may wait for a later frame.
    virtual bool onlyChangesAppearance() const { return false; }

    Node* getTarget() const { return _target; }
    Node* getOriginalTarget() const { return _originalTarget; }
    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }

protected:
    Node* _target = nullptr;
    Node* _originalTarget = nullptr;
    int _tag = INVALID_TAG;
};

}  // namespace engine
