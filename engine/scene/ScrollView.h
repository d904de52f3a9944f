#pragma once
#include "engine/scene/Layer.h"
#include "engine/scene/ScrollViewDelegate.h"

namespace engine {

class EventListenerTouchOneByOne;
struct Touch;

// A clipped window of viewSize onto a container node that a drag moves. The content
// offset is the container's position. The view claims touches that begin inside it
// without swallowing them, ahead of the nodes inside it, so buttons in the container still
// get taps; once a drag has moved more than a few points it takes the touch over and the
// other claimants get it cancelled. A released drag glides on and slows down.
// The delegate hears every change of the offset.
class ScrollView : public Layer {
public:
    enum class Direction { HORIZONTAL, VERTICAL, BOTH };
    // How far (points) a touch moves before it becomes a drag.
    static constexpr float DRAG_THRESHOLD = 8.0f;
    // Duration of the animated setContentOffset.
    static constexpr float SCROLL_ANIMATION_DURATION = 0.15f;

    static ScrollView* create(const Size& viewSize, Node* container);
    ~ScrollView() override;
    bool initWithViewSize(const Size& viewSize, Node* container);

    Node* getContainer() const { return _container; }
    void setViewSize(const Size& size);
    const Size& getViewSize() const { return _viewSize; }
    // The size of the scrolled content: the container's content size.
    void setContentSize(const Size& size) override;
    const Size& getContentSize() const;
    void setDirection(Direction direction) { _direction = direction; }
    Direction getDirection() const { return _direction; }
    void setDelegate(ScrollViewDelegate* delegate) { _delegate = delegate; }
    ScrollViewDelegate* getDelegate() const { return _delegate; }
    void setBounceable(bool bounceable) { _bounceable = bounceable; }

    // Immediate, or animated over SCROLL_ANIMATION_DURATION. The delegate hears every step.
    void setContentOffset(const Vec2& offset, bool animated = false);
    Vec2 getContentOffset() const;
    // The offsets the view keeps to: [viewSize - contentSize, 0] on each scrolled axis.
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const;
    bool isDragging() const { return _dragging; }

    // Points the content moves for one step of a mouse wheel.
    static constexpr float WHEEL_STEP = 40.0f;
    // The front-most running, visible scroll view in the tree whose view holds the point
    // (world coordinates), or nullptr.
    static ScrollView* findAt(Node* root, const Vec2& worldPoint);
    // A mouse wheel turned by `steps` (positive: away from the user) shows what lies above
    // (or, for a horizontal view, to the right), as far as the limits allow.
    void scrollByWheel(float steps);
    bool isTouchMoved() const { return _touchMoved; }

    void onEnter() override;
    void onExit() override;

private:
    bool onTouchBegan(Touch* touch);
    void onTouchMoved(Touch* touch);
    void onTouchEnded(Touch* touch);
    void onTouchCancelled(Touch* touch);
    void notifyScrolled();
    void trackVelocity(float dt);
    void decelerate(float dt);
    Vec2 restrictToDirection(const Vec2& delta) const;
    Vec2 clampOffset(const Vec2& offset) const;

    Node* _container = nullptr;
    Size _viewSize;
    Direction _direction = Direction::BOTH;
    ScrollViewDelegate* _delegate = nullptr;
    bool _bounceable = true;
    bool _dragging = false;
    bool _touchMoved = false;
    Vec2 _velocity;
    Vec2 _touchStart;        // where the touch began, in the view's coordinates
    Vec2 _lastTouch;         // the touch's last location, in the view's coordinates
    Vec2 _lastSampleOffset;  // the offset at the last velocity sample
    EventListenerTouchOneByOne* _listener = nullptr;
};

}  // namespace engine
