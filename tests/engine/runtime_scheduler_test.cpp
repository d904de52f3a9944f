// Timers, the frame loop and the view's design resolution.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions/ActionManager.h"
#include "engine/actions/MoveBy.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/Scheduler.h"
#include "engine/runtime/View.h"
#include "engine/scene/Scene.h"
#include "tests/engine/support/RunningNodeTest.h"

using namespace engine;

namespace {

// Drives the Director's main loop by hand with chosen frame lengths and checks which timers and
// actions moved. The scheduler tests put callbacks on the fixture's running node, advance time
// with run() or direct mainLoop calls, and count the firings. The view tests need no scene: they
// compare design size, scale and viewport with worked numbers, then clear the autorelease pool
// themselves because no frame runs to do it. The last test checks how an Application registers
// itself.
class SchedulerTest : public RunningNodeTest {
protected:
    // Adding 0.5 rounds to the nearest whole frame at 60 a second: 0.99 s is 59.4 and gives 59
    // frames, 4.01 s is 240.6 and gives 241. Together they make exactly 300 frames, or 5 s.
    void run(float seconds) { frames(static_cast<int>(seconds * 60 + 0.5f)); }
};

TEST_F(SchedulerTest, OneSecondTimerFiresOncePerSecondOverFiveSecondsOfFrames) {
    std::vector<float> calls;
    node->schedule([&](float dt) { calls.push_back(dt); }, 1.0f, "clock");
    run(0.99f);
    EXPECT_TRUE(calls.empty());
    run(4.01f);
    // ASSERT rather than EXPECT, because the next line reads calls[0] and must not run on an empty
    // vector.
    ASSERT_EQ(calls.size(), 5u);
    // The callback is given the time since its last firing, here 1 s, and not the 1/60 s of the
    // frame it fires in.
    EXPECT_FLOAT_EQ(calls[0], 1.0f);
}

TEST_F(SchedulerTest, TimersKeepTheirRemainderWithUnevenFrames) {
    int fired = 0;
    node->schedule([&](float) { ++fired; }, 1.0f, "clock");
    // The timer first fires at 1.2 s and must carry the extra 0.2 s over. If it started again from
    // zero it would fire once in four frames, 10 times instead of 12.
    for (int i = 0; i < 40; ++i) Director::getInstance()->mainLoop(0.3f);  // 12 s
    EXPECT_EQ(fired, 12);
    Director::getInstance()->mainLoop(2.5f);  // a long frame fires twice
    EXPECT_EQ(fired, 14);
}

TEST_F(SchedulerTest, ACallbackKeepsItsOwnStateAcrossFiringsAndReschedulingItself) {
    std::vector<int> seen;
    // The count lives inside the callback. If the scheduler ran a fresh copy for each firing, the
    // log would read 1, 1, 1.
    node->schedule([&, count = 0](float) mutable { seen.push_back(++count); }, 1.0f, "countdown");
    run(3.0f);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));

    // Rescheduling its own key from inside the call replaces it without breaking the firing.
    int replaced = 0;
    // The outer callback fires at 1 s and puts the inner one under the same key. The inner one
    // then fires at 2 s and 3 s, hence 2.
    node->schedule([&](float) { node->schedule([&](float) { ++replaced; }, 1.0f, "countdown"); }, 1.0f, "countdown");
    run(3.0f);
    EXPECT_EQ(replaced, 2);
}

TEST_F(SchedulerTest, EveryFrameTimersAndOneShotTimers) {
    int frames = 0, once = 0;
    // An interval of 0 means once per frame, and the callback receives the frame's own length.
    node->schedule(
        [&](float dt) {
            EXPECT_FLOAT_EQ(dt, kFrame);
            ++frames;
        },
        0, "frame");
    // 0.75 s is 45 frames: run(0.7f) stops at 42, and run(0.1f) goes on to 48. After firing, the
    // key is no longer scheduled.
    node->scheduleOnce([&](float) { ++once; }, 0.75f, "later");
    run(0.7f);
    EXPECT_EQ(once, 0);
    run(0.1f);
    EXPECT_EQ(once, 1);
    EXPECT_FALSE(node->isScheduled("later"));
    run(2);
    EXPECT_EQ(once, 1);
    // 42 + 6 + 120 frames from the three runs.
    EXPECT_EQ(frames, 168);
}

TEST_F(SchedulerTest, ReschedulingAKeyChangesItsIntervalAndUnscheduleFromInsideIsSafe) {
    int fired = 0;
    node->schedule([&](float) { ++fired; }, 1.0f, "tick");
    node->schedule([&](float) { ++fired; }, 0.5f, "tick");
    // The second schedule call replaces the first instead of adding a timer. Both callbacks raise
    // the same counter, so two live timers would give 6 firings in 2 s, not 4.
    EXPECT_EQ(Director::getInstance()->getScheduler()->timerCount(), 1u);
    run(2);
    EXPECT_EQ(fired, 4);

    int selfStopping = 0;
    node->schedule(
        [&](float) {
            // The timer removes itself while its callback is still running. The run lasts 60
            // frames, so a count of 3 shows that it stopped at once.
            if (++selfStopping == 3) node->unschedule("self");
        },
        0, "self");
    run(1);
    EXPECT_EQ(selfStopping, 3);
}

TEST_F(SchedulerTest, PausedDirectorHoldsTimersAndActionsAndStoppedAnimationSkipsFrames) {
    int fired = 0;
    node->schedule([&](float) { ++fired; }, 0, "frame");
    node->runAction(MoveBy::create(1, Vec2(60, 0)));
    Director* director = Director::getInstance();
    director->pause();
    // Frames still run while the Director is paused, but timers and actions get no time from them.
    run(1);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(node->getPositionX(), 0);
    director->resume();
    director->stopAnimation();
    // With the animation stopped, mainLoop returns false and does no work, even though the
    // Director is no longer paused.
    EXPECT_FALSE(director->mainLoop(kFrame));
    EXPECT_EQ(fired, 0);
    director->startAnimation();
    EXPECT_TRUE(director->mainLoop(kFrame));
    EXPECT_EQ(fired, 1);
    // One frame of a move of 60 points in 1 s is 1 point. The paused second is not caught up.
    EXPECT_NEAR(node->getPositionX(), 1, 1e-4);
}

TEST_F(SchedulerTest, ResetDropsTheSceneTimersActionsAndListeners) {
    node->schedule([](float) {}, 0, "frame");
    node->runAction(MoveBy::create(1, Vec2(1, 0)));
    Director::reset();
    // Fetched again after the reset, so the checks do not use a pointer obtained before it.
    Director* director = Director::getInstance();
    EXPECT_EQ(director->getRunningScene(), nullptr);
    EXPECT_EQ(director->getScheduler()->timerCount(), 0u);
    EXPECT_EQ(director->getActionManager()->totalActions(), 0u);
    EXPECT_EQ(director->getEventDispatcher()->listenerCount(), 0u);
}

TEST(ViewTest, FixedWidthPolicyFollowsTheFramesAspectRatio) {
    struct Case {
        Size frame;
        Size design;
        Size expected;
    };
    // The width stays as designed and the height follows the frame: 1136 x 320 / 640 = 568. The
    // design height of 480 has no effect on the result.
    const Case cases[] = {
        {Size(640, 1136), Size(320, 480), Size(320, 568)},
        {Size(640, 960), Size(320, 480), Size(320, 480)},
        {Size(1136, 640), Size(480, 320), Size(480, 640 * 480 / 1136.0f)},
        {Size(1080, 1920), Size(320, 480), Size(320, 1920 * 320 / 1080.0f)},
    };
    for (const Case& c : cases) {
        View* view = View::create("t", c.frame);
        view->setDesignResolutionSize(c.design.width, c.design.height, ResolutionPolicy::FIXED_WIDTH);
        EXPECT_FLOAT_EQ(view->getDesignResolutionSize().width, c.expected.width);
        EXPECT_FLOAT_EQ(view->getDesignResolutionSize().height, c.expected.height);
        EXPECT_FLOAT_EQ(view->getScale(), c.frame.width / c.design.width);
    }
    View* view = View::create("t", Size(1136, 640));
    view->setDesignResolutionSize(480, 320, ResolutionPolicy::FIXED_WIDTH);
    EXPECT_NEAR(view->getDesignResolutionSize().height, 270.42f, 0.01f);

    // Pixels (top left, y down) to design points (bottom left, y up).
    Vec2 point = view->frameToDesign(Vec2(1136, 0));
    EXPECT_FLOAT_EQ(point.x, 480);
    EXPECT_NEAR(point.y, 270.42f, 0.01f);
    // The lower left pixel corner is the design origin, so y is flipped as well as scaled.
    EXPECT_EQ(view->frameToDesign(Vec2(0, 640)), Vec2(0, 0));

    Director::getInstance()->setOpenGLView(view);
    EXPECT_EQ(Director::getInstance()->getWinSize(), view->getDesignResolutionSize());
    // Detached before the pool is cleared, so the Director does not carry this test's view into
    // later tests.
    Director::getInstance()->setOpenGLView(nullptr);
    AutoreleasePool::getInstance()->clear();
}

class TestApp : public Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

// A window of another size keeps the frame's shape: centred, as large as fits, and a point on
// the screen still lands on the same design point.
TEST(ViewTest, AnotherOutputSizeKeepsTheFramesShapeCentred) {
    struct Case {
        Size output;
        Rect viewport;
    };
    // The tighter side sets the size and the rest is split into equal bars. For 1000 x 700 the
    // height limits: 700 x 640 / 1136 = 394.4, cut to 394, and (1000 - 394) / 2 = 303.
    const Case cases[] = {
        {Size(640, 1136), Rect(0, 0, 640, 1136)},    // the frame itself
        {Size(1280, 2272), Rect(0, 0, 1280, 2272)},  // twice the pixels (HiDPI, full screen)
        {Size(1000, 700), Rect(303, 0, 394, 700)},   // landscape: bars left and right
        {Size(640, 1400), Rect(0, 132, 640, 1136)},  // taller: bars above and below
    };
    View* view = View::create("t", Size(640, 1136));
    view->setDesignResolutionSize(320, 480, ResolutionPolicy::FIXED_WIDTH);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.output.width << "x" << c.output.height);
        // The same view is fitted again for each case, so a result must not depend on the previous
        // output size.
        view->fitViewportInto(c.output);
        const Rect viewport = view->getViewport();
        EXPECT_EQ(viewport.origin, c.viewport.origin);
        EXPECT_EQ(viewport.size, c.viewport.size);
        EXPECT_EQ(view->getDesignResolutionSize(), Size(320, 568)) << "the layout does not change";
        EXPECT_FLOAT_EQ(view->getScale(), c.viewport.size.width / 320);
        // The viewport's corners are the design's corners.
        const Vec2 topLeft = view->frameToDesign(c.viewport.origin);
        const Vec2 bottomRight = view->frameToDesign(Vec2(c.viewport.getMaxX(), c.viewport.getMaxY()));
        EXPECT_NEAR(topLeft.x, 0, 0.01f);
        EXPECT_NEAR(topLeft.y, 568, 0.01f);
        EXPECT_NEAR(bottomRight.x, 320, 0.01f);
        // For the 394 pixel wide viewport the scale is 394 / 320 = 1.23125, and 700 / 1.23125 is
        // 568.5 points against a design height of 568.
        EXPECT_NEAR(bottomRight.y, 0, 1.0f) << "within the rounding of the viewport to whole pixels";
    }
    AutoreleasePool::getInstance()->clear();
}

// Front ends lay the game out in portrait: a landscape output gets a frame of its height in
// the design's 320 x 568 shape; a portrait or square output is the frame itself.
TEST(ViewTest, APortraitFrameForEveryOutputShape) {
    EXPECT_EQ(View::portraitFrame(Size(640, 1136)), Size(640, 1136));
    EXPECT_EQ(View::portraitFrame(Size(1170, 2532)), Size(1170, 2532));
    EXPECT_EQ(View::portraitFrame(Size(700, 700)), Size(700, 700));
    // 720 x 320 / 568 = 405.6, rounded to 406.
    EXPECT_EQ(View::portraitFrame(Size(1280, 720)), Size(406, 720));
    EXPECT_EQ(View::portraitFrame(Size(2272, 1136)), Size(640, 1136));
}

TEST(ApplicationTest, TheInstanceRegistersItself) {
    EXPECT_EQ(Application::getInstance(), nullptr);
    {
        TestApp app;
        EXPECT_EQ(Application::getInstance(), &app);
    }
    EXPECT_EQ(Application::getInstance(), nullptr);
}

}  // namespace
