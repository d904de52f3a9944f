/*
 * Keeps the scene tree and gives each node its geometry, look, actions and timers. Adding or
 * removing a child updates the sorted child list and the references held, and passes onEnter or
 * onExit down the subtree when the parent is running. Those calls resume or pause the node's
 * actions and timers, which live in the director's managers under the node's pointer. Changes to a
 * node's look or geometry end in markPictureChanged, which stamps the node and its ancestors, and
 * a drawing is requested if the change can be seen. Tree changes raise a separate revision
 * counter.
 */
#include "engine/scene/Node.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/platform/Log.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/Scheduler.h"

namespace engine {

namespace {
unsigned s_globalOrderOfArrival = 1;

// Arrival numbers break ties between equal z-orders, so siblings have one definite order: (z 0,
// arrival 7) comes before (z 0, arrival 9), and both before (z 1, arrival 3).
bool arrivesBefore(const Node* a, const Node* b) {
    if (a->getLocalZOrder() != b->getLocalZOrder()) return a->getLocalZOrder() < b->getLocalZOrder();
    return a->getOrderOfArrival() < b->getOrderOfArrival();
}

Scheduler* scheduler() { return Director::getInstance()->getScheduler(); }
ActionManager* actionManager() { return Director::getInstance()->getActionManager(); }

// Runs f on each node of a snapshot of the children, each kept alive during its call:
// handlers may add or remove children while the event goes round.
template <class F>
void forEachChildSafely(const std::vector<Node*>& children, F f) {
    if (children.empty()) return;
    std::vector<Node*> snapshot = children;
    // All are retained before the first call, because one child's handler may drop a sibling whose
    // turn has not come. A sibling removed that way still gets its call.
    for (Node* child : snapshot) child->retain();
    for (Node* child : snapshot) f(child);
    for (Node* child : snapshot) child->release();
}
}  // namespace

Node::Node() = default;

Node* Node::create() {
    auto* node = new Node();
    node->init();
    node->autorelease();
    return node;
}

bool Node::init() { return true; }

Node::~Node() {
    ++s_treeRevision;
    for (Node* child : _children) {
        // A child that someone else retains outlives this node, so its link to the parent must not
        // be left dangling.
        child->_parent = nullptr;
        child->release();
    }
    _children.clear();
    Director* director = Director::getInstance();
    // Actions, timers and listeners are filed under this pointer, so they have to go before the
    // memory does.
    director->getActionManager()->removeAllActionsFromTarget(this);
    director->getActionManager()->nodesChanged();  // its children left the tree
    director->getScheduler()->unscheduleAllForTarget(this);
    director->getEventDispatcher()->removeEventListenersForTarget(this);
}

// ---- children

void Node::addChild(Node* child) {
    if (!child) return;
    addChild(child, child->_localZOrder, child->_tag);
}

void Node::addChild(Node* child, int localZOrder) {
    if (!child) return;
    addChild(child, localZOrder, child->_tag);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (!child) return;
    // A node has at most one parent. To move it, remove it first, passing cleanup = false if its
    // actions and timers should survive.
    if (child->_parent) {
        log("Node: %s already has a parent; not added again", child->getTypeName().c_str());
        return;
    }
    if (child == this) return;
    child->retain();
    child->_localZOrder = localZOrder;
    child->_tag = tag;
    // The new number must be set before the search below, which compares by it. Being the latest,
    // it puts the child last among equals: z 0 added to children of z 0, 0, 1 lands at index 2.
    child->_orderOfArrival = s_globalOrderOfArrival++;
    child->setParent(this);
    // Children stay sorted: the newcomer goes after every child of lower or equal z.
    auto position = std::upper_bound(_children.begin(), _children.end(), child, arrivesBefore);
    _children.insert(position, child);
    if (_running) {
        // The child is already linked and listed here, so its onEnter can use its parent and
        // siblings, or even remove itself.
        child->onEnter();
        // A child that joins after the transition would otherwise miss this call, as the parent
        // has already passed it on.
        if (_transitionFinished) child->onEnterTransitionDidFinish();
    }
    // Comes after onEnter, since a drawing is requested only for a running node.
    child->pictureChanged();
}

Node* Node::getChildByTag(int tag) const {
    // Looks at direct children only. When tags repeat, the first in drawing order wins, that is
    // the lowest z and then the earliest arrival.
    for (Node* child : _children) {
        if (child->_tag == tag) return child;
    }
    return nullptr;
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    auto it = std::find(_children.begin(), _children.end(), child);
    if (it == _children.end()) return;
    // Keep the child alive while it leaves, then drop it from the list and release it.
    child->retain();
    // Must come first: it needs the parent link to stamp the ancestors, and the child still
    // running to request a drawing.
    child->pictureChanged();
    if (_running) child->onExit();
    if (cleanup) child->cleanup();
    // Searched again because onExit or cleanup may have changed the list and made the iterator
    // invalid. If a handler already removed the child, the parent's reference is gone too and must
    // not be released twice.
    it = std::find(_children.begin(), _children.end(), child);
    if (it != _children.end()) {
        _children.erase(it);
        child->setParent(nullptr);
        child->release();  // the parent's reference
    }
    child->release();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeAllChildren() { removeAllChildrenWithCleanup(true); }

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    std::vector<Node*> children;
    // Emptying the list first means handlers see no children, and a handler that calls
    // removeFromParent on one of them finds nothing to remove. A child added meanwhile goes into
    // the fresh list and stays.
    children.swap(_children);
    if (!children.empty()) pictureChanged();
    for (Node* child : children) {
        if (_running) child->onExit();
        if (cleanup) child->cleanup();
        child->setParent(nullptr);
        child->release();
    }
}

void Node::removeFromParent() { removeFromParentAndCleanup(true); }

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (_parent) _parent->removeChild(this, cleanup);
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    forEachChildSafely(_children, [](Node* child) { child->cleanup(); });
}

void Node::setLocalZOrder(int z) {
    // Without a parent there is no order to repair; addChild(child) later uses the stored value.
    if (!_parent) {
        _localZOrder = z;
        return;
    }
    pictureChanged();
    ++s_treeRevision;
    // A reordered child counts as arriving anew among the children of its new z.
    auto& siblings = _parent->_children;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    // Taken out before its keys change, so the list stays sorted for the binary search below.
    // Setting the same z again still moves the node behind its equals: A, B, C all at z 0 become
    // B, C, A after A.setLocalZOrder(0).
    if (it != siblings.end()) siblings.erase(it);
    _localZOrder = z;
    _orderOfArrival = s_globalOrderOfArrival++;
    siblings.insert(std::upper_bound(siblings.begin(), siblings.end(), this, arrivesBefore), this);
}

void Node::sortAllChildren() {
    if (!_reorderChildDirty) return;
    std::stable_sort(_children.begin(), _children.end(), arrivesBefore);
    _reorderChildDirty = false;
}

// ---- geometry

void Node::setPosition(const Vec2& position) {
    // Like the setters below, returns early on an equal value, so that writing the same value
    // every frame neither raises the revision nor causes a drawing.
    if (position == _position) return;
    _position = position;
    pictureChanged();
}
void Node::setAnchorPoint(const Vec2& anchor) {
    if (anchor == _anchorPoint) return;
    _anchorPoint = anchor;
    pictureChanged();
}
Vec2 Node::getAnchorPointInPoints() const {
    return Vec2(_anchorPoint.x * _contentSize.width, _anchorPoint.y * _contentSize.height);
}
void Node::setContentSize(const Size& size) {
    if (size.width == _contentSize.width && size.height == _contentSize.height) return;
    _contentSize = size;
    pictureChanged();
}
void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    if (ignore == _ignoreAnchorPointForPosition) return;
    _ignoreAnchorPointForPosition = ignore;
    pictureChanged();
}
void Node::setScale(float scale) {
    // Goes through the virtual axis setters, so a subclass that overrides those also sees uniform
    // scaling.
    setScaleX(scale);
    setScaleY(scale);
}
void Node::setScale(float scaleX, float scaleY) {
    setScaleX(scaleX);
    setScaleY(scaleY);
}
void Node::setScaleX(float scaleX) {
    if (scaleX == _scaleX) return;
    _scaleX = scaleX;
    pictureChanged();
}
void Node::setScaleY(float scaleY) {
    if (scaleY == _scaleY) return;
    _scaleY = scaleY;
    pictureChanged();
}
void Node::setRotation(float degrees) {
    if (degrees == _rotation) return;
    _rotation = degrees;
    pictureChanged();
}

AffineTransform Node::getNodeToParentTransform() const {
    // M = T(position [+ anchor when the anchor is ignored]) . R . S . T(-anchor)
    AffineTransform rotation = AffineTransform::rotationClockwise(_rotation);
    float cosine = rotation.a, sine = rotation.c;
    AffineTransform m;
    m.a = cosine * _scaleX;
    m.b = -sine * _scaleX;
    m.c = sine * _scaleY;
    m.d = cosine * _scaleY;
    Vec2 anchor = getAnchorPointInPoints();
    Vec2 origin = _ignoreAnchorPointForPosition ? _position + anchor : _position;
    // The translation is chosen so that the anchor lands on origin. Size 100 x 50, anchor (0.5,
    // 0.5), position (200, 100), scale 2 and no rotation give tx = 200 - 2 * 50 = 100 and ty = 100
    // - 2 * 25 = 50. If the anchor is ignored, origin is (250, 125) and the result is (150, 75);
    // at scale 1 it would be the position itself.
    m.tx = origin.x - (m.a * anchor.x + m.c * anchor.y);
    m.ty = origin.y - (m.b * anchor.x + m.d * anchor.y);
    return m;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform m = getNodeToParentTransform();
    // Walks up to the root at each call, as no matrix is cached; the cost grows with the node's
    // depth.
    for (const Node* p = _parent; p; p = p->_parent) m = p->getNodeToParentTransform().concat(m);
    return m;
}

AffineTransform Node::getWorldToNodeTransform() const { return getNodeToWorldTransform().inverted(); }

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const { return getNodeToWorldTransform().apply(nodePoint); }

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const { return getWorldToNodeTransform().apply(worldPoint); }

Rect Node::getBoundingBox() const {
    // With rotation this is the upright box around the turned content, so it can be larger than
    // the scaled content size.
    return getNodeToParentTransform().apply(Rect(0, 0, _contentSize.width, _contentSize.height));
}

void Node::setParent(Node* parent) {
    _parent = parent;
    ++s_treeRevision;
    ActionManager* actions = Director::getInstance()->getActionManager();
    if (parent && parent->isRunning())
        actions->nodesMayHaveShown();
    else
        actions->nodesChanged();
}

Rect Node::getWorldBoundingBox() const {
    return getNodeToWorldTransform().apply(Rect(0, 0, _contentSize.width, _contentSize.height));
}

// ---- appearance

void Node::setVisible(bool visible) {
    if (visible == _visible) return;
    _visible = visible;
    // pictureChanged would not do here: a node just hidden fails its visibility test, and no
    // drawing would erase it. The last line therefore asks about the parent instead.
    markPictureChanged();
    ActionManager* actions = Director::getInstance()->getActionManager();
    if (visible && _running)
        actions->nodesMayHaveShown();
    else
        actions->nodesChanged();
    // Shown or hidden, it changes the picture when its parent is on screen.
    if (_running && (!_parent || _parent->isVisibleInTree())) Director::getInstance()->requestDrawing();
}

void Node::setOpacity(uint8_t opacity) {
    if (opacity == _opacity) return;
    _opacity = opacity;
    pictureChanged();
}

void Node::setColor(const Color3B& color) {
    if (color == _color) return;
    _color = color;
    pictureChanged();
}

void Node::pictureChanged() const {
    // Stamped even when the node is hidden or not running, so a cached picture is known to be
    // stale once the node shows again.
    markPictureChanged();
    if (_running && isVisibleInTree()) Director::getInstance()->requestDrawing();
}

void Node::markPictureChanged() const {
    ++s_pictureRevision;
    // The whole chain gets one and the same number. If the counter goes from 41 to 42, this node,
    // its parent and the root all hold 42, while siblings keep theirs.
    for (const Node* node = this; node; node = node->_parent) node->_pictureRevision = s_pictureRevision;
}

bool Node::isVisibleInTree() const {
    for (const Node* n = this; n; n = n->_parent) {
        if (!n->_visible) return false;
    }
    return true;
}

uint8_t Node::getDisplayedOpacity() const {
    // displayed = own x parent's displayed / 255
    if (!_parent) return _opacity;
    // Integer division rounds down: opacity 128 under a parent displayed at 200 gives 25600 / 255
    // = 100. The unsigned product is at most 65025, so it cannot overflow.
    return static_cast<uint8_t>(_opacity * static_cast<unsigned>(_parent->getDisplayedOpacity()) / 255u);
}

Color3B Node::getDisplayedColor() const {
    if (!_parent) return _color;
    Color3B parent = _parent->getDisplayedColor();
    return Color3B(static_cast<uint8_t>(_color.r * parent.r / 255u), static_cast<uint8_t>(_color.g * parent.g / 255u),
                   static_cast<uint8_t>(_color.b * parent.b / 255u));
}

// ---- life in the running scene

void Node::onEnter() {
    _transitionFinished = false;
    forEachChildSafely(_children, [](Node* child) {
        // The check keeps a child that is already running from being entered twice.
        if (!child->_running) child->onEnter();
    });
    scheduler()->resumeTarget(this);
    actionManager()->resumeTarget(this);
    // Set only after the children have entered, so during their onEnter this node still reports
    // that it is not running.
    _running = true;
    ++s_treeRevision;
}

void Node::onEnterTransitionDidFinish() {
    _transitionFinished = true;
    forEachChildSafely(_children, [](Node* child) { child->onEnterTransitionDidFinish(); });
}

void Node::onExit() {
    scheduler()->pauseTarget(this);
    actionManager()->pauseTarget(this);
    // Cleared before the children leave, the reverse of onEnter: their handlers already see a
    // parent that is not running. Actions and timers are paused, not removed; that is left to
    // cleanup.
    _running = false;
    ++s_treeRevision;
    _transitionFinished = false;
    forEachChildSafely(_children, [](Node* child) {
        if (child->_running) child->onExit();
    });
}

// ---- actions

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    // An action given to a node outside the running scene starts paused and waits for onEnter to
    // resume it. The timers below follow the same rule.
    actionManager()->addAction(action, this, !_running);
    return action;
}

void Node::stopAllActions() { actionManager()->removeAllActionsFromTarget(this); }
void Node::stopActionByTag(int tag) { actionManager()->removeActionByTag(tag, this); }
Action* Node::getActionByTag(int tag) const { return actionManager()->getActionByTag(tag, this); }
size_t Node::getNumberOfRunningActions() const { return actionManager()->getNumberOfRunningActionsInTarget(this); }

// ---- timers

void Node::schedule(std::function<void(float)> callback, float interval, const std::string& key) {
    scheduler()->schedule(std::move(callback), this, interval, Scheduler::REPEAT_FOREVER, 0, !_running, key);
}

void Node::scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key) {
    // Interval 0 and no repeats: the delay alone decides when the single call comes.
    scheduler()->schedule(std::move(callback), this, 0, 0, delay, !_running, key);
}

void Node::unschedule(const std::string& key) { scheduler()->unschedule(key, this); }
void Node::unscheduleAllCallbacks() { scheduler()->unscheduleAllForTarget(this); }
bool Node::isScheduled(const std::string& key) const { return scheduler()->isScheduled(key, this); }

// ---- names

std::string Node::getTypeName() const {
    // Gives the dynamic class, since Node is polymorphic; in a constructor or destructor it names
    // the class being built or torn down.
    const char* mangled = typeid(*this).name();
    int status = 0;
    // The demangled text is allocated with malloc, hence std::free as the deleter. If demangling
    // fails, the mangled name is used.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    std::string name = (status == 0 && demangled) ? demangled.get() : mangled;
    static const std::string prefix = "engine::";
    // Strips the prefix only at the start: engine::Label becomes Label, and names from other
    // namespaces stay whole.
    if (name.compare(0, prefix.size(), prefix) == 0) name.erase(0, prefix.size());
    return name;
}

}  // namespace engine
