#pragma once
#include <cstddef>
#include <unordered_map>
#include <vector>

#include "engine/actions/Action.h"

namespace engine {

class Node;

// Runs the actions of all nodes. Actions added while a frame is running start stepping on
// the next update; an action that finishes is stopped and released. Targets are paused
// while they are not in the running scene. The actions of a hidden node that only change how
// it looks are not stepped while it stays hidden: the time passes them by and they take it in
// one step once the node shows again, so they are where they would have been.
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
    // A node was shown or given a parent: actions of nodes that it brings on screen take the
    // time that passed them by at once, so that the next picture shows them where they are.
    void nodesMayHaveShown();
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
        size_t actionsWithEffects = 0;  // live actions that do more than change how it looks
        // Hidden, with actions that only change how it looks: its steps wait.
        bool waits = false;
        double owedSeconds = 0;  // the time its waiting steps let pass
    };
    Element* find(const Node* target) const;
    static bool waitsWhileHidden(const Element* element);
    // Works out again which elements wait and whether any action needs frames.
    void lookAgain() const;
    // Steps the actions of an element that waited by the time that passed them by.
    void stepOwedTime(Element* element);
    void removeElement(Element* element);
    void removeSlot(Element* element, size_t index);
    void compact();

    std::vector<Element*> _elements;  // in order of first action, for a deterministic step order
    std::unordered_map<const Node*, Element*> _byTarget;
    bool _updating = false;
    bool _needsCompaction = false;
    // The answer of needsFrames and the elements' waits, kept until an action comes or goes, a
    // target is paused or resumed, or a node changes its visibility or its place in the tree.
    mutable bool _framesNeededKnown = false;
    mutable bool _framesNeeded = false;
    bool _owing = false;  // some element's steps waited
};

}  // namespace engine
