#pragma once
#include <unordered_map>
#include <vector>

#include "engine/actions/Action.h"

namespace engine {

class Node;

// Runs the actions of all nodes. Actions added while a frame is running start stepping on
// the next update; an action that finishes is stopped and released. Targets are paused
// while they are not in the running scene.
class ActionManager {
public:
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    void update(float dt);
    size_t totalActions() const;
};

}  // namespace engine
