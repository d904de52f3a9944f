// Scroll view: drags over buttons, offsets and their limits, the delegate, the glide.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ScrollView.h"
#include "engine/scene/Sprite.h"
#include "tests/engine/support/FreshDirector.h"

using namespace engine;
using Phase = EventDispatcher::Phase;

namespace {

constexpr float kFrame = 1.0f / 60;

// Keeps the offset inside the content, as the stage map does, and counts its calls.
class ClampingDelegate : public ScrollViewDelegate {
public:
    // setContentOffset calls back into this method, so a correction nests one more call. It ends
    // there because the nested call sees an offset inside the limits: a call with 50, a correction
    // to 0, a call with 0.
    void scrollViewDidScroll(ScrollView* view) override {
        ++calls;
        offsets.push_back(view->getContentOffset());
        // The lowest offset, at which the top of the content meets the top of the view: 568 - 2000
        // = -1432.
        float minY = view->getViewSize().height - view->getContentSize().height;
        Vec2 offset = view->getContentOffset();
        if (offset.y > 0) view->setContentOffset(Vec2(0, 0));
        if (offset.y < minY) view->setContentOffset(Vec2(0, minY));
    }
    void scrollViewDidZoom(ScrollView*) override {}
    int calls = 0;
    std::vector<Vec2> offsets;
};

// Gives each test a running scene with one scroll view, its map and a button. The raw pointers are
// not retained; the scene graph keeps the objects alive until TearDown resets the director.
class ScrollViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetDirectorWithView();
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);

        // A 320 x 2000 map scrolled to -1000; a pin at (160, 1284) in the map shows at (160, 284).
        Layer* container = Layer::create();
        scroll = ScrollView::create(Size(320, 568), container);
        scroll->setContentSize(Size(320, 2000));
        scroll->setDirection(ScrollView::Direction::VERTICAL);
        scroll->setContentOffset(Vec2(0, -1000));
        scroll->setPosition(0, 0);
        auto* frame = SpriteFrame::create("pin", "/tmp/none.png", Rect(0, 0, 40, 40), false, Vec2::ZERO, Size(40, 40));
        // The callback counts in the fixture, which is still there when TearDown resets the
        // director and lets the button go.
        pin = MenuItemSprite::create(Sprite::createWithSpriteFrame(frame), Sprite::createWithSpriteFrame(frame),
                                     [this](Ref*) { ++taps; });
        pin->setPosition(160, 1284);
        Menu* menu = Menu::create(pin);
        menu->setPosition(0, 0);
        container->addChild(menu);
        scene->addChild(scroll, 1);
        // One frame empties the autorelease pool, so from here on the tree itself holds the nodes.
        Director::getInstance()->mainLoop(kFrame);
    }
    void TearDown() override { Director::reset(); }

    EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }
    void frames(int count) {
        for (int i = 0; i < count; ++i) Director::getInstance()->mainLoop(kFrame);
    }
    // A vertical drag in steps of `step` points, with a frame after each move when asked.
    void drag(Vec2 from, float distance, float step, bool withFrames) {
        dispatcher()->dispatchTouch(Phase::BEGAN, 0, from);
        float moved = 0;
        while (moved < distance) {
            // Cuts the last step short so the drag ends exactly at the distance: 25 in steps of 10
            // goes 10, 20, 25. The step must be above 0, or the loop never ends.
            moved = std::min(distance, moved + step);
            dispatcher()->dispatchTouch(Phase::MOVED, 0, Vec2(from.x, from.y + moved));
            if (withFrames) frames(1);
        }
        dispatcher()->dispatchTouch(Phase::ENDED, 0, Vec2(from.x, from.y + distance));
    }

    Scene* scene = nullptr;
    ScrollView* scroll = nullptr;
    MenuItemSprite* pin = nullptr;
    int taps = 0;
};

TEST_F(ScrollViewTest, TapOnAButtonInsideTheContentFiresItAndDoesNotScroll) {
    dispatcher()->dispatchTouch(Phase::BEGAN, 0, Vec2(160, 284));
    EXPECT_TRUE(pin->isSelected());
    dispatcher()->dispatchTouch(Phase::MOVED, 0, Vec2(162, 289));  // a jitter below the threshold
    dispatcher()->dispatchTouch(Phase::ENDED, 0, Vec2(162, 289));
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(scroll->getContentOffset(), Vec2(0, -1000));
}

TEST_F(ScrollViewTest, DragOfThirtyPointsScrollsAndNeverFiresTheButtonItBeganOn) {
    dispatcher()->dispatchTouch(Phase::BEGAN, 0, Vec2(160, 284));
    dispatcher()->dispatchTouch(Phase::MOVED, 0, Vec2(160, 289));
    EXPECT_EQ(scroll->getContentOffset(), Vec2(0, -1000)) << "below the threshold nothing moves";
    EXPECT_FALSE(scroll->isTouchMoved());
    dispatcher()->dispatchTouch(Phase::MOVED, 0, Vec2(160, 304));
    EXPECT_TRUE(scroll->isTouchMoved());
    EXPECT_FALSE(pin->isSelected()) << "the drag took the touch from the menu";
    // The whole way from the start counts, with the 5 points held back earlier: 304 - 284 = 20, so
    // -1000 becomes -980.
    EXPECT_EQ(scroll->getContentOffset(), Vec2(0, -980));
    dispatcher()->dispatchTouch(Phase::MOVED, 0, Vec2(150, 314));  // sideways motion is ignored
    dispatcher()->dispatchTouch(Phase::ENDED, 0, Vec2(150, 314));
    EXPECT_EQ(scroll->getContentOffset(), Vec2(0, -970));
    EXPECT_EQ(taps, 0);
    EXPECT_FALSE(scroll->isDragging());
    // The drag ended back over the pin's new place: still no tap.
    frames(60);
    EXPECT_EQ(taps, 0);
}

TEST_F(ScrollViewTest, TouchesOutsideTheViewAreNotClaimed) {
    // The view now covers y 100 to 300 of the window. The first two drags run from 50 to 80 and
    // from 350 to 380, outside it; the third starts at 150 and moves the content by its full 30.
    scroll->setViewSize(Size(320, 200));
    scroll->setPosition(0, 100);
    drag(Vec2(160, 50), 30, 10, false);
    drag(Vec2(160, 350), 30, 10, false);
    EXPECT_EQ(scroll->getContentOffset(), Vec2(0, -1000));
    drag(Vec2(160, 150), 30, 10, false);
    EXPECT_EQ(scroll->getContentOffset(), Vec2(0, -970));
}

TEST_F(ScrollViewTest, LimitsAndDelegateHoldTheOffsetInsideTheContentWithoutLooping) {
    // Content taller than the view has offsets from the negative difference, which shows its top,
    // up to 0, which shows its bottom.
    EXPECT_EQ(scroll->minContainerOffset(), Vec2(0, 568 - 2000));
    EXPECT_EQ(scroll->maxContainerOffset(), Vec2(0, 0));
    ClampingDelegate delegate;
    scroll->setDelegate(&delegate);
    scroll->setContentOffset(Vec2(0, -1000));
    EXPECT_EQ(delegate.calls, 0) << "setting the same offset tells nobody";

    // The view lets 50 through here and the delegate pulls it back, unlike in the test with bounce
    // switched off.
    scroll->setContentOffset(Vec2(0, 50));
    EXPECT_EQ(scroll->getContentOffset(), Vec2(0, 0));
    EXPECT_EQ(delegate.calls, 2);  // the change, then the correction, then quiet

    drag(Vec2(160, 100), 300, 20, true);  // pulling the content down past its bottom edge
    frames(120);
    EXPECT_EQ(scroll->getContentOffset(), Vec2(0, 0));
    scroll->setContentOffset(Vec2(0, -5000));
    EXPECT_EQ(scroll->getContentOffset(), Vec2(0, -1432));
    // A loose bound: the drag and the frames may each report, but view and delegate must not keep
    // answering each other.
    EXPECT_LT(delegate.calls, 100);
    // The delegate is a local that ends before TearDown, so the view must stop pointing at it
    // first.
    scroll->setDelegate(nullptr);
}

TEST_F(ScrollViewTest, AnimatedOffsetMovesTheContainerAndTellsTheDelegateEveryFrame) {
    ClampingDelegate delegate;
    scroll->setDelegate(&delegate);
    scroll->setContentOffset(Vec2(0, -400), true);
    EXPECT_EQ(scroll->getContentOffset(), Vec2(0, -1000));
    frames(4);
    EXPECT_GT(scroll->getContentOffset().y, -1000);
    EXPECT_LT(scroll->getContentOffset().y, -400);
    frames(5);  // 0.15 s in all
    EXPECT_EQ(scroll->getContentOffset(), Vec2(0, -400));
    // One call for each of the 9 frames. The way from -1000 to -400 lies inside the limits, so no
    // corrections add to the count.
    EXPECT_EQ(delegate.calls, 9);
    EXPECT_EQ(delegate.offsets.back(), Vec2(0, -400));
    frames(5);
    EXPECT_EQ(delegate.calls, 9);

    // An animation past the end is held at the end by the delegate.
    scroll->setContentOffset(Vec2(0, 300), true);
    frames(12);
    EXPECT_EQ(scroll->getContentOffset(), Vec2(0, 0));
    scroll->setDelegate(nullptr);
}

TEST_F(ScrollViewTest, ReleasedDragGlidesOnSlowsDownAndStops) {
    // With a frame after each move, the release has a speed for the glide to start from. -1000 +
    // 120 leaves the offset at -880, far from both limits.
    drag(Vec2(160, 100), 120, 10, true);  // 10 points a frame: 600 points per second
    float released = scroll->getContentOffset().y;
    EXPECT_FLOAT_EQ(released, -880);
    frames(1);
    float first = scroll->getContentOffset().y - released;
    frames(1);
    // Takes off the way of the first frame, so this is the second frame's way alone and the two
    // can be compared.
    float second = scroll->getContentOffset().y - released - first;
    EXPECT_GT(first, 0);
    EXPECT_GT(second, 0);
    EXPECT_LT(second, first);
    frames(120);
    float rest = scroll->getContentOffset().y;
    EXPECT_GT(rest - released, 20);
    EXPECT_LT(rest - released, 200);
    frames(30);
    // Exact equality, because the glide has to end and not merely creep on in ever smaller steps.
    EXPECT_EQ(scroll->getContentOffset().y, rest);
}

TEST_F(ScrollViewTest, WithoutBounceTheDragAndTheGlideStopAtTheLimits) {
    scroll->setBounceable(false);
    scroll->setContentOffset(Vec2(0, -40));
    // From -40 a drag of 100 would reach 60; the view stops it at 0.
    drag(Vec2(160, 100), 100, 10, true);
    EXPECT_EQ(scroll->getContentOffset(), Vec2(0, 0));
    frames(60);
    EXPECT_EQ(scroll->getContentOffset(), Vec2(0, 0));
    scroll->setContentOffset(Vec2(0, 10));
    EXPECT_EQ(scroll->getContentOffset(), Vec2(0, 0));
}

}  // namespace

TEST_F(ScrollViewTest, TheWheelScrollsTheFrontMostViewUnderThePointerWithinItsLimits) {
    scroll->setBounceable(false);
    // A smaller view in front of the map, at the top of the window.
    auto* panel = ScrollView::create(Size(320, 100), Layer::create());
    panel->setContentSize(Size(320, 400));
    // 468 = 568 - 100, so the panel covers y 468 to 568 and overlaps the map's view, which fills
    // the window.
    panel->setPosition(0, 468);
    scene->addChild(panel, 2);
    frames(1);

    // Both views contain this point; the panel wins by its z of 2 over 1.
    EXPECT_EQ(ScrollView::findAt(scene, Vec2(160, 500)), panel);
    EXPECT_EQ(ScrollView::findAt(scene, Vec2(160, 284)), scroll);
    EXPECT_EQ(ScrollView::findAt(scene, Vec2(400, 284)), nullptr) << "outside every view";
    panel->setVisible(false);
    EXPECT_EQ(ScrollView::findAt(scene, Vec2(160, 500)), scroll) << "a hidden view is skipped";

    // Away from the user shows what lies above: the content moves down.
    scroll->scrollByWheel(2);
    // Positive steps lower the offset and negative ones raise it. The exact value holds as long as
    // two steps from -1000 stay above the limit of -1432.
    EXPECT_EQ(scroll->getContentOffset(), Vec2(0, -1000 - 2 * ScrollView::WHEEL_STEP));
    scroll->scrollByWheel(-1);
    EXPECT_EQ(scroll->getContentOffset(), Vec2(0, -1000 - ScrollView::WHEEL_STEP));
    scroll->scrollByWheel(100);
    EXPECT_EQ(scroll->getContentOffset(), scroll->minContainerOffset()) << "stops at the top of the content";
    scroll->scrollByWheel(-100);
    EXPECT_EQ(scroll->getContentOffset(), Vec2(0, 0)) << "stops at the bottom of the content";
}
