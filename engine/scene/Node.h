#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/AffineTransform.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

class Action;

// A scene-graph node. Children are retained by their parent and released when removed.
// Children are kept sorted by z-order; equal z-orders keep their order of arrival.
// Opacity and colour always cascade: a node is drawn with its own value times its parent's
// displayed value. Actions and timers of a node run only while the node is in the running scene.
// A change to what a node on screen shows (its geometry, look, children or order) asks the
// director for a drawing, so that a front end draws only frames that differ.
class Node : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    static Node* create();
    ~Node() override;
    virtual bool init();

    // Children
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    Node* getChildByTag(int tag) const;
    const std::vector<Node*>& getChildren() const { return _children; }
    size_t getChildrenCount() const { return _children.size(); }
    Node* getParent() const { return _parent; }
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    void removeFromParent();
    void removeFromParentAndCleanup(bool cleanup);
    // Stops actions and timers of this node and of all its descendants.
    virtual void cleanup();

    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }
    int getLocalZOrder() const { return _localZOrder; }
    void setLocalZOrder(int z);
    unsigned getOrderOfArrival() const { return _orderOfArrival; }

    // Geometry (points, parent's coordinates, y up)
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return _position; }
    float getPositionX() const { return _position.x; }
    float getPositionY() const { return _position.y; }
    void setPositionX(float x) { setPosition(Vec2(x, _position.y)); }
    void setPositionY(float y) { setPosition(Vec2(_position.x, y)); }
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return _anchorPoint; }
    Vec2 getAnchorPointInPoints() const;
    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return _contentSize; }
    // When set, the position names the node's lower-left corner instead of its anchor;
    // the anchor remains the pivot of scale and rotation. Layers and scenes work this way.
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return _ignoreAnchorPointForPosition; }
    virtual void setScale(float scale);
    void setScale(float scaleX, float scaleY);
    virtual void setScaleX(float scaleX);
    virtual void setScaleY(float scaleY);
    // The x scale; use getScaleX/getScaleY when they differ.
    float getScale() const { return _scaleX; }
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }
    // Degrees, clockwise.
    virtual void setRotation(float degrees);
    float getRotation() const { return _rotation; }

    AffineTransform getNodeToParentTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    // The content rectangle (0, 0, w, h) in the parent's coordinates.
    Rect getBoundingBox() const;
    // The content rectangle in world (design window) coordinates.
    Rect getWorldBoundingBox() const;

    // Appearance
    virtual void setVisible(bool visible);
    bool isVisible() const { return _visible; }
    // True when this node and all its ancestors are visible.
    bool isVisibleInTree() const;
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return _opacity; }
    uint8_t getDisplayedOpacity() const;
    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return _color; }
    Color3B getDisplayedColor() const;

    // Life in the running scene
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExit();
    bool isRunning() const { return _running; }

    // Actions (run by the director's action manager)
    Action* runAction(Action* action);
    void stopAllActions();
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // Timers: callback every interval seconds (0 = every frame) until unscheduled.
    // Re-scheduling the same key changes its interval.
    void schedule(std::function<void(float)> callback, float interval, const std::string& key);
    void scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& key) const;

    // The class name used by scene dumps, such as "Sprite" or "GameScene".
    std::string getTypeName() const;

    // Sorts children by (z, arrival) if needed; the renderer and dispatcher use the order.
    void sortAllChildren();
    // Grows whenever a node joins or leaves a parent, changes its z, or enters or leaves the
    // running scene: an order worked out from the trees stays right while it is unchanged.
    static unsigned treeRevision() { return s_treeRevision; }
    // Grows at every change to what any node shows. A node's own is the latest change in its
    // subtree (itself, its children and theirs), its children's coming and going included.
    static uint64_t latestPictureRevision() { return s_pictureRevision; }
    uint64_t pictureRevision() const { return _pictureRevision; }

protected:
    Node();
    void setParent(Node* parent);
    static inline unsigned s_treeRevision = 0;
    static inline uint64_t s_pictureRevision = 0;
    // Asks the director to draw the next frame when this node is on screen (in the running
    // scene, itself and its ancestors visible): what it shows has changed.
    void pictureChanged() const;
    // Gives this node and its ancestors a new picture revision.
    void markPictureChanged() const;

    std::vector<Node*> _children;
    Node* _parent = nullptr;
    int _tag = INVALID_TAG;
    int _localZOrder = 0;
    unsigned _orderOfArrival = 0;
    bool _reorderChildDirty = false;
    Vec2 _position;
    Vec2 _anchorPoint;
    Size _contentSize;
    bool _ignoreAnchorPointForPosition = false;
    float _scaleX = 1, _scaleY = 1;
    float _rotation = 0;
    bool _visible = true;
    uint8_t _opacity = 255;
    Color3B _color = Color3B::WHITE;
    bool _running = false;
    bool _transitionFinished = false;
    mutable uint64_t _pictureRevision = ++s_pictureRevision;
};

}  // namespace engine
