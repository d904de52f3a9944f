#pragma once
#include <map>
#include <vector>

#include "engine/runtime/EventListener.h"
#include "engine/runtime/KeyCode.h"
#include "engine/runtime/Touch.h"

namespace engine {

class Node;
class EventListenerTouchOneByOne;

// Delivers touches to listeners by scene-graph priority: the listener of the front-most
// node (last drawn) first. One-by-one listeners come first and may claim and swallow a
// touch; all-at-once listeners get the touches that were not swallowed. Key presses go the
// same way to keyboard listeners, until one of them uses the key.
class EventDispatcher {
public:
    enum class Phase { BEGAN, MOVED, ENDED, CANCELLED };

    // The dispatcher retains the listener until it is removed.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node);
    void removeAllEventListeners();
    size_t listenerCount() const { return _listeners.size(); }

    // Entry points of the front ends: one call per touch event, design points.
    void dispatchTouches(Phase phase, const std::vector<std::pair<int, Vec2>>& touches);
    void dispatchTouch(Phase phase, int id, const Vec2& location) { dispatchTouches(phase, {{id, location}}); }

    // One key press (or a repeat of a held key); true when a listener used it.
    bool dispatchKey(KeyCode key, bool repeat = false);

    // Gives a claimed touch to one listener alone: every other claimant gets it cancelled.
    void takeOverTouch(int touchId, EventListenerTouchOneByOne* owner);

private:
    std::vector<EventListener*> _listeners;
    struct ActiveTouch {
        Touch touch;
        std::vector<EventListenerTouchOneByOne*> claimants;
        bool swallowed = false;
    };
    std::map<int, ActiveTouch> _active;
    int _dispatching = 0;

    // Listeners that can hear touches now, front-most first.
    std::vector<EventListener*> sortedListeners();
    // Listeners of running nodes, front-most first, enabled or not; worked out again only when
    // the listeners or the trees (Node::treeRevision) changed since the last time.
    const std::vector<EventListener*>& listenersInDrawOrder();
    static bool canReceive(const EventListener* listener);
    static bool isOnRunningNode(const EventListener* listener);
    std::vector<EventListener*> _inDrawOrder;
    unsigned _inDrawOrderRevision = 0;
    bool _inDrawOrderStale = true;
    void forgetClaimant(EventListener* listener);
};

}  // namespace engine
