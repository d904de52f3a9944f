#pragma once
#include <unordered_map>
#include <cstddef>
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
    // True while a running action must be stepped frame by frame: one on a node that is
    // visible, or one that does more than change how a hidden node looks. Other actions may
    // take their time in one later, longer step.
    bool needsFrames() const;
    // A node was shown, hidden, added to a parent or taken from one: needsFrames looks again.
    void nodesChanged() { _framesNeededKnown = false; }
    // Removes every action of every target (the director's reset).
    void removeAllActions();

    ActionManager() = default;
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

private:
    struct Element {
        Node* target = nullptr;
        std::vector<Action*> actions;  // nullptr marks a removed action until compaction
        size_t live = 0;
        bool paused = false;
        bool dead = false;
    };
    Element* find(const Node* target) const;
    static bool needsFramesFor(const Element* element);
    void removeElement(Element* element);
    void removeSlot(Element* element, size_t index);
    void compact();

    std::vector<Element*> _elements;  // in order of first action, for a deterministic step order
    std::unordered_map<const Node*, Element*> _byTarget;
    bool _updating = false;
    bool _needsCompaction = false;
    // The answer of needsFrames, kept until an action comes or goes, a target is paused or
    // resumed, or a node changes its visibility or its place in the tree.
    mutable bool _framesNeededKnown = false;
    mutable bool _framesNeeded = false;
};

}  // namespace engine
