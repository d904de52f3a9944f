#pragma once
#include "engine/base/Ref.h"

namespace engine {

class Node;

// Base of the touch listeners. A listener registered with scene-graph priority belongs to a
// node: it hears events only while that node is running, front-most node first.
class EventListener : public Ref {
public:
    Node* getSceneGraphNode() const { return _node; }
    bool isEnabled() const { return _enabled; }
    void setEnabled(bool enabled) { _enabled = enabled; }
    // Heard before the nodes inside the listener's node rather than after them
    // (a scroll view watches drags over its content this way).
    void setCapturesBeforeDescendants(bool capture) { _capture = capture; }
    bool capturesBeforeDescendants() const { return _capture; }
    // True while the listener is added to the dispatcher.
    bool isRegistered() const { return _registered; }

protected:
    friend class EventDispatcher;
    Node* _node = nullptr;
    bool _enabled = true;
    bool _capture = false;
    bool _registered = false;
};

}  // namespace engine
