/*
 * Moves a container node inside a fixed-size view in answer to touches, a mouse wheel or direct
 * calls. A touch runs through onTouchBegan(), onTouchMoved() and onTouchEnded(); while it lasts,
 * trackVelocity() samples the container's movement, and after release decelerate() carries that
 * speed on. Drags, glides and wheel steps change the offset through setContentOffset(), which also
 * stops a running animation. The current offset lives in the container's position, while
 * _velocity, _dragging and _touchMoved carry the rest of the state from step to step.
 */
#include "engine/scene/ScrollView.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/actions/ActionInterval.h"
#include "engine/actions/MoveTo.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"

namespace engine {

namespace {

// Singles out this view's animation among the container's actions, so that stopping it leaves
// actions with other tags running.
constexpr int kScrollAnimationTag = 0x5C0117;
// The scheduled lambdas are cancelled by these keys, so schedule() and unschedule() must use the
// same one.
const std::string kTrackKey = "ScrollView.trackVelocity";
const std::string kGlideKey = "ScrollView.decelerate";
// The glide's speed halves about every 0.1 s and ends below 10 points per second.
constexpr float kFriction = 6.93f;
constexpr float kStopSpeed = 10;
constexpr float kMaxSpeed = 4000;
// The weight of the newest frame in the drag's velocity.
constexpr float kVelocitySmoothing = 0.6f;

// A move of the container that tells the view after every step.
class ScrollAnimation final : public ActionInterval {
public:
    static ScrollAnimation* create(float duration, const Vec2& offset, std::function<void()> onStep) {
        auto* animation = new ScrollAnimation();
        animation->initWithDuration(duration);
        animation->_offset = offset;
        animation->_move = MoveTo::create(duration, offset);
        animation->_move->retain();
        animation->_onStep = std::move(onStep);
        animation->autorelease();
        return animation;
    }
    ~ScrollAnimation() override { _move->release(); }
    ScrollAnimation* clone() const override { return create(_duration, _offset, _onStep); }
    FiniteTimeAction* reverse() const override { return clone(); }
    void startWithTarget(Node* target) override {
        ActionInterval::startWithTarget(target);
        // The inner move is never run as an action of its own, so it must be started and updated
        // by hand.
        _move->startWithTarget(target);
    }
    void update(float progress) override {
        // The container moves first, so the callback already reads the new offset.
        _move->update(progress);
        if (_onStep) _onStep();
    }

private:
    ScrollAnimation() = default;
    MoveTo* _move = nullptr;
    Vec2 _offset;
    std::function<void()> _onStep;
};

}  // namespace

ScrollView* ScrollView::create(const Size& viewSize, Node* container) {
    auto* view = new ScrollView();
    if (view->initWithViewSize(viewSize, container)) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

ScrollView::~ScrollView() {
    // The animation's callback captures this view, and a container retained elsewhere could
    // outlive it, so the action has to go. Both pointers are still null if Layer::init() failed.
    if (_container) _container->stopActionByTag(kScrollAnimationTag);
    if (_listener) {
        Director::getInstance()->getEventDispatcher()->removeEventListener(_listener);
        _listener->release();
    }
}

bool ScrollView::initWithViewSize(const Size& viewSize, Node* container) {
    if (!Layer::init()) return false;
    if (!container) container = Layer::create();
    // The offset is the position of the container's lower-left corner.
    container->setIgnoreAnchorPointForPosition(false);
    container->setAnchorPoint(Vec2::ZERO);
    container->setPosition(Vec2::ZERO);
    _container = container;
    addChild(container);
    setViewSize(viewSize);

    _listener = EventListenerTouchOneByOne::create();
    _listener->retain();
    _listener->setSwallowTouches(false);
    _listener->setCapturesBeforeDescendants(true);
    _listener->onTouchBegan = [this](Touch* touch) { return onTouchBegan(touch); };
    _listener->onTouchMoved = [this](Touch* touch) { onTouchMoved(touch); };
    _listener->onTouchEnded = [this](Touch* touch) { onTouchEnded(touch); };
    _listener->onTouchCancelled = [this](Touch* touch) { onTouchCancelled(touch); };
    return true;
}

void ScrollView::setViewSize(const Size& size) {
    _viewSize = size;
    // The qualified call sizes the view itself; the override below would resize the container.
    Node::setContentSize(size);
}

void ScrollView::setContentSize(const Size& size) {
    if (_container) {
        _container->setContentSize(size);
    } else {
        // Until initWithViewSize() has stored a container, the size can only go to the view.
        Node::setContentSize(size);
    }
}

const Size& ScrollView::getContentSize() const { return _container ? _container->getContentSize() : _contentSize; }

Vec2 ScrollView::getContentOffset() const { return _container->getPosition(); }

Vec2 ScrollView::minContainerOffset() const {
    const Size& content = _container->getContentSize();
    // A view 300 wide over content 1000 wide gives -700, where the content's right edge meets the
    // view's. Content only 200 wide gives +100. The container's scale counts towards its size.
    Vec2 offset(_viewSize.width - content.width * _container->getScaleX(),
                _viewSize.height - content.height * _container->getScaleY());
    if (_direction == Direction::VERTICAL) offset.x = 0;
    if (_direction == Direction::HORIZONTAL) offset.y = 0;
    return offset;
}

Vec2 ScrollView::maxContainerOffset() const { return Vec2::ZERO; }

Vec2 ScrollView::clampOffset(const Vec2& offset) const {
    // Content smaller than the view has a positive minimum, and std::clamp needs its bounds in
    // order, so they are sorted: +100 and 0 become the range 0 to 100.
    Vec2 low = minContainerOffset(), high = maxContainerOffset();
    return Vec2(std::clamp(offset.x, std::min(low.x, high.x), std::max(low.x, high.x)),
                std::clamp(offset.y, std::min(low.y, high.y), std::max(low.y, high.y)));
}

Vec2 ScrollView::restrictToDirection(const Vec2& delta) const {
    switch (_direction) {
        case Direction::HORIZONTAL:
            return Vec2(delta.x, 0);
        case Direction::VERTICAL:
            return Vec2(0, delta.y);
        case Direction::BOTH:
            break;
    }
    return delta;
}

void ScrollView::setContentOffset(const Vec2& offset, bool animated) {
    // A running animation would overwrite the new offset at its next step. A glide is not stopped
    // here, because decelerate() moves the content through this very call.
    _container->stopActionByTag(kScrollAnimationTag);
    // A bounceable view may go past its limits; onTouchEnded() and decelerate() bring it back.
    Vec2 target = _bounceable ? offset : clampOffset(offset);
    if (animated) {
        auto* animation = ScrollAnimation::create(SCROLL_ANIMATION_DURATION, target, [this] { notifyScrolled(); });
        animation->setTag(kScrollAnimationTag);
        _container->runAction(animation);
        return;
    }
    // Setting the offset it already has tells nobody: a delegate that corrects the
    // offset from its notification does not set off another notification.
    if (target == _container->getPosition()) return;
    _container->setPosition(target);
    notifyScrolled();
}

void ScrollView::notifyScrolled() {
    // The delegate is a plain pointer that the view does not own, so it must be cleared before the
    // delegate is destroyed.
    if (_delegate) _delegate->scrollViewDidScroll(this);
}

void ScrollView::onEnter() {
    Layer::onEnter();
    if (!_listener->isRegistered())
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(_listener, this);
}

void ScrollView::onExit() {
    Director::getInstance()->getEventDispatcher()->removeEventListener(_listener);
    unschedule(kTrackKey);
    unschedule(kGlideKey);
    // A touch cut off by leaving the scene would otherwise leave _dragging set, and onTouchBegan()
    // would refuse each later touch.
    _dragging = false;
    _touchMoved = false;
    Layer::onExit();
}

bool ScrollView::onTouchBegan(Touch* touch) {
    // One touch drags at a time; a second finger is refused until the first is released or
    // cancelled.
    if (_dragging || !isRunning() || !isVisibleInTree()) return false;
    if (!getWorldBoundingBox().containsPoint(touch->getLocation())) return false;
    // A finger on the view stops whatever moves the content.
    _container->stopActionByTag(kScrollAnimationTag);
    unschedule(kGlideKey);
    _dragging = true;
    _touchMoved = false;
    _velocity = Vec2::ZERO;
    // Touches are compared in the view's own coordinates, the same space as the container's
    // position, so a scaled view still follows the finger.
    _touchStart = _lastTouch = convertToNodeSpace(touch->getLocation());
    _lastSampleOffset = getContentOffset();
    schedule([this](float dt) { trackVelocity(dt); }, 0, kTrackKey);
    return true;
}

void ScrollView::onTouchMoved(Touch* touch) {
    if (!_dragging) return;
    Vec2 local = convertToNodeSpace(touch->getLocation());
    Vec2 delta;
    if (!_touchMoved) {
        // Only movement along a scrolled axis counts, so a sideways swipe never starts a drag in a
        // vertical view. The distance is taken from the start of the touch: at 5 points nothing
        // moves, and at 12 the content moves the full 12.
        Vec2 moved = restrictToDirection(local - _touchStart);
        if (moved.length() <= DRAG_THRESHOLD) {
            _lastTouch = local;
            return;
        }
        // Now a drag: the content follows the finger from where it began, and the
        // buttons under the finger lose the touch.
        _touchMoved = true;
        delta = moved;
        Director::getInstance()->getEventDispatcher()->takeOverTouch(touch->id, _listener);
    } else {
        delta = restrictToDirection(local - _lastTouch);
    }
    _lastTouch = local;
    setContentOffset(getContentOffset() + delta);
}

void ScrollView::onTouchEnded(Touch*) {
    if (!_dragging) return;
    unschedule(kTrackKey);
    // Kept in a local because the flags are reset before the outcome is chosen. A touch that
    // stayed a tap ends here without a glide.
    bool moved = _touchMoved;
    _dragging = false;
    _touchMoved = false;
    if (!moved) return;
    if (_velocity.length() > kStopSpeed) {
        schedule([this](float dt) { decelerate(dt); }, 0, kGlideKey);
    } else if (_bounceable && clampOffset(getContentOffset()) != getContentOffset()) {
        setContentOffset(clampOffset(getContentOffset()), true);
    }
}

void ScrollView::onTouchCancelled(Touch*) {
    unschedule(kTrackKey);
    _dragging = false;
    _touchMoved = false;
}

void ScrollView::trackVelocity(float dt) {
    if (dt <= 0) return;
    Vec2 offset = getContentOffset();
    // Samples the offset, not the finger, so a drag held back by the limits or the delegate builds
    // up no speed.
    Vec2 sample = (offset - _lastSampleOffset) * (1 / dt);
    _lastSampleOffset = offset;
    // Moving 10 points in 0.02 s is a sample of 500; starting from rest the velocity becomes 300,
    // then 420 after an equal frame. A finger held still lets 300 fall to 120, 48, 19.2 and 7.7,
    // too slow for a glide.
    _velocity = sample * kVelocitySmoothing + _velocity * (1 - kVelocitySmoothing);
    float speed = _velocity.length();
    // Scaling both axes together caps the speed and keeps the direction.
    if (speed > kMaxSpeed) _velocity = _velocity * (kMaxSpeed / speed);
}

void ScrollView::decelerate(float dt) {
    if (dt <= 0) return;
    Vec2 target = getContentOffset() + restrictToDirection(_velocity) * dt;
    if (!_bounceable) {
        Vec2 clamped = clampOffset(target);
        // An axis that hits its limit loses its speed while the other glides on.
        if (clamped.x != target.x) _velocity.x = 0;
        if (clamped.y != target.y) _velocity.y = 0;
        target = clamped;
    }
    setContentOffset(target);
    Vec2 now = getContentOffset();
    // The delegate may have held the offset back: no more speed along that axis.
    if (now.x != target.x) _velocity.x = 0;
    if (now.y != target.y) _velocity.y = 0;
    // The decay depends on elapsed time, not on the number of frames: after 0.1 s a speed of 1000
    // is about 500.
    _velocity = _velocity * std::exp(-kFriction * dt);
    if (_bounceable && clampOffset(now) != now) {
        // The glide must end before the animated return starts, since its next step would stop
        // that animation through setContentOffset().
        unschedule(kGlideKey);
        setContentOffset(clampOffset(now), true);
        return;
    }
    if (_velocity.length() < kStopSpeed) unschedule(kGlideKey);
}

ScrollView* ScrollView::findAt(Node* root, const Vec2& worldPoint) {
    if (!root || !root->isVisible()) return nullptr;
    // Sorting first makes the reverse walk below meet the front-most child first. Children are
    // searched before the node itself, so an inner scroll view wins over the one around it.
    root->sortAllChildren();
    const auto& children = root->getChildren();
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
        if (ScrollView* found = findAt(*child, worldPoint)) return found;
    }
    auto* view = dynamic_cast<ScrollView*>(root);
    if (view && view->isRunning() && view->getWorldBoundingBox().containsPoint(worldPoint)) return view;
    return nullptr;
}

void ScrollView::scrollByWheel(float steps) {
    if (_dragging) return;
    _container->stopActionByTag(kScrollAnimationTag);
    unschedule(kGlideKey);
    // A view that scrolls both ways takes the wheel as vertical movement.
    const Vec2 delta =
        _direction == Direction::HORIZONTAL ? Vec2(-steps * WHEEL_STEP, 0) : Vec2(0, -steps * WHEEL_STEP);
    // Clamped even when the view is bounceable. With a minimum of -700, one positive step from
    // -680 aims at -720 and stops at -700.
    setContentOffset(clampOffset(getContentOffset() + delta));
}

}  // namespace engine
