/*
 * Routes touches and key presses to listeners, ordered from the front-most node to the back. Each
 * dispatch works on its own retained list of listeners, since handlers may add or remove some
 * while it runs, and checks each one again just before calling it. The claimants of a touch are
 * chosen when it begins and kept under its id; later phases go to them without a new search. The
 * draw order behind all this is cached and rebuilt after listeners or trees change.
 */
#include "engine/runtime/EventDispatcher.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "engine/platform/Log.h"
#include "engine/runtime/EventListenerKeyboard.h"
#include "engine/runtime/EventListenerTouchAllAtOnce.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {

// Both numbers come from one counter, so the end of one node can be compared with the draw of
// another. That lets capturing and ordinary listeners be sorted together.
struct Order {
    int draw = -1;  // position of the node itself in the draw order
    int end = -1;   // position just after the last of its descendants
};

// Walks the tree in draw order: children with z < 0, the node, the other children. Subtrees
// that hold no node of a listener (`onWay`: those nodes and their ancestors) are left out: the
// numbers of the others keep their order.
void numberInDrawOrder(Node* node, int& counter, std::unordered_map<const Node*, Order>& wanted,
                       const std::unordered_set<const Node*>& onWay) {
    // The loops below split the children at z = 0 and rely on those with negative z coming first.
    node->sortAllChildren();
    const auto& children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
        if (onWay.count(children[i])) numberInDrawOrder(children[i], counter, wanted, onWay);
    // The iterator stays valid through the recursion, because the walk adds nothing to the map.
    auto it = wanted.find(node);
    if (it != wanted.end()) it->second.draw = counter;
    ++counter;
    for (; i < children.size(); ++i)
        if (onWay.count(children[i])) numberInDrawOrder(children[i], counter, wanted, onWay);
    if (it != wanted.end()) it->second.end = counter;
    // Without this step a capturing node and its capturing last child would share an end number,
    // and the order of registration would decide between them.
    ++counter;
}

}  // namespace

bool EventDispatcher::isOnRunningNode(const EventListener* listener) {
    return listener->_registered && listener->_node && listener->_node->isRunning();
}

// The enabled flag is tested here and not in the cached order, because setEnabled does not mark
// that order as stale.
bool EventDispatcher::canReceive(const EventListener* listener) {
    return listener->_enabled && isOnRunningNode(listener);
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node) return;
    if (listener->_registered) {
        log("EventDispatcher: listener already registered; not added again");
        return;
    }
    listener->retain();
    listener->_node = node;
    listener->_registered = true;
    _listeners.push_back(listener);
    _inDrawOrderStale = true;
}

// Called before the dispatcher releases the listener, so that no active touch keeps a pointer to
// it. The touch keeps its swallowed flag and so stays hidden from all-at-once listeners even when
// its swallowing claimant is gone.
void EventDispatcher::forgetClaimant(EventListener* listener) {
    for (auto& [id, active] : _active) {
        auto& claimants = active.claimants;
        claimants.erase(std::remove(claimants.begin(), claimants.end(), listener), claimants.end());
    }
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener) return;
    auto it = std::find(_listeners.begin(), _listeners.end(), listener);
    if (it == _listeners.end()) return;
    _listeners.erase(it);
    _inDrawOrderStale = true;
    // A dispatch that still has this listener in its list reads the flag and passes over it.
    listener->_registered = false;
    forgetClaimant(listener);
    listener->release();
}

void EventDispatcher::removeEventListenersForTarget(Node* node) {
    if (!node) return;
    // Collected first, because each removal erases from the list being walked.
    std::vector<EventListener*> matching;
    for (EventListener* listener : _listeners) {
        if (listener->_node == node) matching.push_back(listener);
    }
    for (EventListener* listener : matching) removeEventListener(listener);
}

void EventDispatcher::removeAllEventListeners() {
    std::vector<EventListener*> all = _listeners;
    for (EventListener* listener : all) removeEventListener(listener);
    // During a dispatch the entries must stay, as the running loop holds references into the map.
    if (_dispatching == 0) _active.clear();
}

std::vector<EventListener*> EventDispatcher::sortedListeners() {
    std::vector<EventListener*> receiving;
    for (EventListener* listener : listenersInDrawOrder())
        if (canReceive(listener)) receiving.push_back(listener);
    return receiving;
}

// Returns the cache itself, which the next rebuild overwrites. sortedListeners copies the enabled
// listeners out of it before a handler can run.
const std::vector<EventListener*>& EventDispatcher::listenersInDrawOrder() {
    if (!_inDrawOrderStale && _inDrawOrderRevision == Node::treeRevision()) return _inDrawOrder;
    _inDrawOrderStale = false;
    std::vector<EventListener*>& eligible = _inDrawOrder;
    eligible.clear();
    std::unordered_map<const Node*, Order> order;
    std::unordered_set<const Node*> onWay;
    std::vector<Node*> roots;
    for (EventListener* listener : _listeners) {
        if (!isOnRunningNode(listener)) continue;
        eligible.push_back(listener);
        // A second listener on the same node needs no second climb.
        if (!order.emplace(listener->_node, Order{}).second) continue;
        Node* root = listener->_node;
        bool known = !onWay.insert(root).second;
        // Climbs until it meets a node already on the way, since an earlier climb added everything
        // above that one. With listeners on two children of S, the first climb adds the first
        // child and S and records S as a root; the second adds its child, meets S and stops, so S
        // is not recorded twice.
        for (; root->getParent() && !known; root = root->getParent()) known = !onWay.insert(root->getParent()).second;
        if (!known && std::find(roots.begin(), roots.end(), root) == roots.end()) roots.push_back(root);
    }
    int counter = 0;
    // The counter runs on from root to root, so nodes of separate trees can be compared; a later
    // root counts as further in front.
    for (Node* root : roots) numberInDrawOrder(root, counter, order, onWay);
    // Numbering sorts children, which leaves the revision as it is.
    _inDrawOrderRevision = Node::treeRevision();
    auto key = [&](const EventListener* listener) {
        const Order& o = order.at(listener->_node);
        // For a parent with one child of z 0, the parent gets draw 0 and end 3, the child draw 1
        // and end 2. An ordinary listener on the parent has key 0 and comes after the child's 1; a
        // capturing one has key 3 and comes before it.
        return listener->_capture ? o.end : o.draw;
    };
    // Front-most (drawn last) first; listeners of one node keep their order of registration.
    std::stable_sort(eligible.begin(), eligible.end(),
                     [&](const EventListener* a, const EventListener* b) { return key(a) > key(b); });
    return eligible;
}

void EventDispatcher::dispatchTouches(Phase phase, const std::vector<std::pair<int, Vec2>>& touches) {
    if (touches.empty()) return;
    std::vector<EventListener*> ordered = sortedListeners();
    for (EventListener* listener : ordered) listener->retain();
    ++_dispatching;

    // Points into the entries of _active. A std::map keeps its elements in place when others are
    // added, and ended touches are erased only after the all-at-once listeners have run.
    std::vector<Touch*> unswallowed;
    std::vector<int> finished;
    for (const auto& [id, location] : touches) {
        if (phase == Phase::BEGAN) {
            auto existing = _active.find(id);
            if (existing != _active.end()) {
                // A touch that began again without ending: the old claimants lose it.
                std::vector<EventListenerTouchOneByOne*> stale = existing->second.claimants;
                existing->second.claimants.clear();
                for (auto* claimant : stale) {
                    if (claimant->_registered && claimant->onTouchCancelled)
                        claimant->onTouchCancelled(&existing->second.touch);
                }
            }
            ActiveTouch& active = _active[id];
            active.touch = Touch{};
            active.touch.id = id;
            active.touch.location = active.touch.previousLocation = active.touch.startLocation = location;
            active.claimants.clear();
            active.swallowed = false;
            for (EventListener* listener : ordered) {
                auto* single = dynamic_cast<EventListenerTouchOneByOne*>(listener);
                // Tested again for each touch, because an earlier handler may have disabled or
                // removed this listener.
                if (!single || !canReceive(single) || !single->onTouchBegan) continue;
                if (!single->onTouchBegan(&active.touch)) continue;
                if (!single->_registered) continue;  // removed itself while answering
                active.claimants.push_back(single);
                // Several listeners can claim one touch. If the front one claims without
                // swallowing and the next claims and swallows, both get the moves and those behind
                // are not asked.
                if (single->isSwallowTouches()) {
                    active.swallowed = true;
                    break;
                }
            }
            if (!active.swallowed) unswallowed.push_back(&active.touch);
            continue;
        }

        auto found = _active.find(id);
        if (found == _active.end()) continue;  // never began: nobody is waiting for it
        ActiveTouch& active = found->second;
        active.touch.previousLocation = active.touch.location;
        active.touch.location = location;
        // A copy is walked, because takeOverTouch and removal edit the live list from inside
        // handlers.
        std::vector<EventListenerTouchOneByOne*> claimants = active.claimants;
        for (auto* claimant : claimants) {
            // A claimant that lost the touch meanwhile (taken over, removed) hears no more.
            if (std::find(active.claimants.begin(), active.claimants.end(), claimant) == active.claimants.end())
                continue;
            // A disabled claimant is passed over but keeps its claim, so it hears later phases if
            // it is enabled again in time.
            if (!canReceive(claimant)) continue;
            switch (phase) {
                case Phase::MOVED:
                    if (claimant->onTouchMoved) claimant->onTouchMoved(&active.touch);
                    break;
                case Phase::ENDED:
                    if (claimant->onTouchEnded) claimant->onTouchEnded(&active.touch);
                    break;
                case Phase::CANCELLED:
                    if (claimant->onTouchCancelled) claimant->onTouchCancelled(&active.touch);
                    break;
                case Phase::BEGAN:
                    break;
            }
        }
        if (!active.swallowed) unswallowed.push_back(&active.touch);
        if (phase == Phase::ENDED || phase == Phase::CANCELLED) finished.push_back(id);
    }

    // All touches of one call share a phase, so those left over go out as one list. No listener
    // here can keep them from the next.
    if (!unswallowed.empty()) {
        for (EventListener* listener : ordered) {
            auto* all = dynamic_cast<EventListenerTouchAllAtOnce*>(listener);
            if (!all || !canReceive(all)) continue;
            switch (phase) {
                case Phase::BEGAN:
                    if (all->onTouchesBegan) all->onTouchesBegan(unswallowed);
                    break;
                case Phase::MOVED:
                    if (all->onTouchesMoved) all->onTouchesMoved(unswallowed);
                    break;
                case Phase::ENDED:
                    if (all->onTouchesEnded) all->onTouchesEnded(unswallowed);
                    break;
                case Phase::CANCELLED:
                    if (all->onTouchesCancelled) all->onTouchesCancelled(unswallowed);
                    break;
            }
        }
    }

    --_dispatching;
    for (int id : finished) _active.erase(id);
    for (EventListener* listener : ordered) listener->release();
}

// Keeps no state between presses: a repeat of a held key is offered from the front again, not sent
// straight to the listener that used the first press.
bool EventDispatcher::dispatchKey(KeyCode key, bool repeat) {
    if (key == KeyCode::NONE) return false;
    std::vector<EventListener*> ordered = sortedListeners();
    for (EventListener* listener : ordered) listener->retain();
    bool used = false;
    for (EventListener* listener : ordered) {
        auto* keyboard = dynamic_cast<EventListenerKeyboard*>(listener);
        // A hidden layer has nothing on screen for a key to act on.
        if (!keyboard || !canReceive(keyboard) || !keyboard->_node->isVisibleInTree() || !keyboard->onKeyPressed)
            continue;
        if (keyboard->onKeyPressed(key, repeat)) {
            used = true;
            break;
        }
    }
    for (EventListener* listener : ordered) listener->release();
    return used;
}

void EventDispatcher::takeOverTouch(int touchId, EventListenerTouchOneByOne* owner) {
    auto found = _active.find(touchId);
    if (found == _active.end()) return;
    ActiveTouch& active = found->second;
    std::vector<EventListenerTouchOneByOne*> others;
    for (auto* claimant : active.claimants) {
        if (claimant != owner) others.push_back(claimant);
    }
    if (others.empty()) return;
    // An owner that never claimed the touch does not gain it here; the others still lose it, and
    // its moves then reach no one-by-one listener.
    bool ownerClaimed = std::find(active.claimants.begin(), active.claimants.end(), owner) != active.claimants.end();
    // Reduced before the cancel handlers run, so that a dispatch loop in progress finds the others
    // gone and skips them.
    active.claimants.clear();
    if (ownerClaimed) active.claimants.push_back(owner);
    // A cancel handler may remove another listener of this list; the extra reference keeps that
    // one alive until its _registered flag has been read.
    for (auto* other : others) other->retain();
    for (auto* other : others) {
        if (other->_registered && other->onTouchCancelled) other->onTouchCancelled(&active.touch);
    }
    for (auto* other : others) other->release();
}

}  // namespace engine
