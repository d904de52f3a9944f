// Frames drawn only when the picture changes: a front end on a virtual clock sleeps as the
// frame pacer says and draws when the director needs it; each kind of change costs exactly the
// drawings it needs, and a still scene costs none and no wake-ups.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/RotateBy.h"
#include "engine/actions/Sequence.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/FramePacer.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ScrollView.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "tests/engine/support/FreshDirector.h"

using namespace engine;
using Phase = EventDispatcher::Phase;

namespace {

// Counts frames run and drawings made over spans of virtual time, and compares them with numbers
// worked out from durations at 60 frames a second. The fixture owns the clock, the pacer and a
// scene with one sprite; runFor moves the clock and input hands over a change after the engine has
// caught up. Tests usually make a change, let time pass and check the count, often after an extra
// runFor whose result is dropped so that drawings owed to the setup are not counted. Resetting
// framesRun to 0 has the same purpose for wake-ups.
constexpr double kFrame = 1.0 / 60;

// The picture file is only named, since these tests count drawings and render nothing. The name is
// what tells two frames apart: "a.png" and "b.png" have the same rectangle and size, yet swapping
// them has to count as a change.
SpriteFrame* squareFrame(const std::string& name) {
    return SpriteFrame::create(name, "/tmp/none.png", Rect(0, 0, 40, 40), false, Vec2::ZERO, Size(40, 40));
}

// GoogleTest builds a new fixture for each test, so the clock, the pacer and framesRun start from
// 0 every time. The director is shared through getInstance, which is why it is reset around each
// test.
class FramesTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetDirectorWithView();
        scene = Scene::create();
        sprite = Sprite::createWithSpriteFrame(squareFrame("a.png"));
        sprite->setPosition(100, 100);
        scene->addChild(sprite);
        director()->runWithScene(scene);
        // Uses up the drawing owed for the new scene, so a test body starts at 1 s with nothing
        // pending and its counts cover its own changes only.
        runFor(1);  // the first picture
    }
    void TearDown() override { Director::reset(); }

    static Director* director() { return Director::getInstance(); }

    // The front end's loop for `seconds` of its clock with no input: sleeps until the next
    // frame is due, runs it, draws when asked. Returns the drawings made.
    int runFor(double seconds) {
        double end = now + seconds;
        int drawings = 0;
        for (;;) {
            double wait = pacer.secondsToWait(now);
            // Leaves before a frame that would fall after the end. An infinite wait, which the
            // pacer gives when nothing is due, also ends the loop here, so a still scene costs one
            // pass however long the span is.
            if (now + wait > end) break;
            now += wait;
            if (pacer.runDueFrame(now)) {
                ++framesRun;
                if (director()->needsDrawing()) {
                    ++drawings;
                    // Stands in for the real drawing and answers the request, so that a later
                    // frame counts as a drawing only if something asks again.
                    director()->didDraw();
                }
            }
        }
        // The clock covers the rest of the span even when no frame was due in it. The pacer learns
        // of that time at its next call, as after a real sleep.
        now = end;
        return drawings;
    }

    // Input as the front end handles it: the engine catches up, then the input is handled.
    void input(const std::function<void()>& handle) {
        // Must come before the handler: the time slept is spent on what was already running, and
        // an action started in the handler begins at the present. A catch-up frame counts in
        // framesRun but never as a drawing of runFor.
        if (pacer.catchUp(now)) ++framesRun;
        handle();
    }

    Scene* scene = nullptr;
    Sprite* sprite = nullptr;
    double now = 0;
    FramePacer pacer{0};
    int framesRun = 0;
};

TEST_F(FramesTest, AStillSceneDrawsNothingAndSleepsUntilInput) {
    scene->addChild(Label::createWithSystemFont("still", "Arial", 20));
    EXPECT_EQ(runFor(0.1), 1);  // the new label
    framesRun = 0;
    EXPECT_EQ(runFor(10), 0);
    EXPECT_EQ(framesRun, 0);
    EXPECT_TRUE(std::isinf(pacer.secondsToWait(now)));
}

struct PictureChange {
    const char* name;
    std::function<void(Sprite&)> change;
};

// Each change runs as a test of its own on a fresh fixture, so one change cannot use up or hide
// the drawing of another.
class EachPictureChange : public FramesTest, public ::testing::WithParamInterface<PictureChange> {};

// Every change of what a node shows draws one frame while the node is on screen, and none while
// its parent is hidden.
TEST_P(EachPictureChange, DrawsOneFrameOnScreenAndNoneUnderAHiddenParent) {
    GetParam().change(*sprite);
    EXPECT_EQ(runFor(0.5), 1);

    Node* hidden = Node::create();
    hidden->setVisible(false);
    scene->addChild(hidden);
    Sprite* other = Sprite::createWithSpriteFrame(squareFrame("a.png"));
    hidden->addChild(other);
    // Takes whatever drawing the new nodes ask for, so the zero below is about the change alone.
    runFor(0.5);
    GetParam().change(*other);
    EXPECT_EQ(runFor(0.5), 0);
}

// Each value differs from what the sprite shows after SetUp, such as position (10, 20) against
// (100, 100), because setting an equal value draws nothing. The last argument makes the test names
// from the name field, so these must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Frames, EachPictureChange,
    ::testing::Values(PictureChange{"Position", [](Sprite& s) { s.setPosition(10, 20); }},
                      PictureChange{"Scale", [](Sprite& s) { s.setScaleY(2); }},
                      PictureChange{"Rotation", [](Sprite& s) { s.setRotation(30); }},
                      PictureChange{"Anchor", [](Sprite& s) { s.setAnchorPoint(Vec2::ZERO); }},
                      PictureChange{"Opacity", [](Sprite& s) { s.setOpacity(100); }},
                      PictureChange{"Colour", [](Sprite& s) { s.setColor(Color3B(166, 166, 166)); }},
                      PictureChange{"Hidden", [](Sprite& s) { s.setVisible(false); }},
                      PictureChange{"Frame", [](Sprite& s) { s.setSpriteFrame(squareFrame("b.png")); }},
                      PictureChange{"Flip", [](Sprite& s) { s.setFlippedX(true); }},
                      PictureChange{"Order", [](Sprite& s) { s.setLocalZOrder(3); }},
                      PictureChange{"ChildAdded", [](Sprite& s) { s.addChild(Node::create()); }},
                      PictureChange{"Removed", [](Sprite& s) { s.removeFromParent(); }}),
    [](const ::testing::TestParamInfo<PictureChange>& info) { return std::string(info.param.name); });

// The position is the one given in SetUp; the other three are what a new sprite already has.
// Together they must not cost even one drawing.
TEST_F(FramesTest, SettingWhatANodeAlreadyShowsDrawsNothing) {
    sprite->setPosition(100, 100);
    sprite->setOpacity(255);
    sprite->setVisible(true);
    sprite->setColor(Color3B::WHITE);
    EXPECT_EQ(runFor(0.5), 0);
}

TEST_F(FramesTest, AnActionDrawsEachOfItsStepsThenStops) {
    input([&] { sprite->runAction(MoveBy::create(0.5f, Vec2(30, 0))); });
    EXPECT_EQ(runFor(2), 30);  // 0.5 s of 1/60 s frames
    EXPECT_FLOAT_EQ(sprite->getPositionX(), 130);
    EXPECT_TRUE(std::isinf(pacer.secondsToWait(now)));
}

TEST_F(FramesTest, InputAfterALongSleepStartsItsActionFromThePresent) {
    runFor(30);
    input([&] { sprite->runAction(MoveBy::create(0.5f, Vec2(30, 0))); });
    // Ten of the move's 30 steps give 10 of its 30 units, hence 110. Had the 30 s of sleep
    // counted, the move would have ended at 130 in its first step. The extra microsecond keeps
    // rounding from pushing the tenth frame past the end.
    EXPECT_EQ(runFor(kFrame * 10 + 1e-6), 10);
    EXPECT_NEAR(sprite->getPositionX(), 110, 1e-3);
}

TEST_F(FramesTest, AHiddenDecorationWakesNothingAndCatchesUpWhenShown) {
    Sprite* decoration = nullptr;
    input([&] {
        decoration = Sprite::createWithSpriteFrame(squareFrame("a.png"));
        decoration->setVisible(false);
        scene->addChild(decoration);
        decoration->runAction(RepeatForever::create(RotateBy::create(1, 360)));
    });
    framesRun = 0;
    EXPECT_EQ(runFor(2.25), 0);
    EXPECT_EQ(framesRun, 0);

    input([&] { decoration->setVisible(true); });
    EXPECT_EQ(framesRun, 1);  // the catch-up frame stepped it 2.25 s at once
    // At 360 degrees a second, 2.25 s make 810 degrees, which is two full turns and 90. The step
    // happens while the node is still hidden, since the catch-up runs before the handler shows it.
    EXPECT_NEAR(std::fmod(decoration->getRotation(), 360.0f), 90, 1e-2);
    EXPECT_EQ(runFor(1), 60);  // on screen it turns every frame
}

// A turning decoration under a hidden holder, and each change of the tree that brings it on
// screen or takes it off: whether the loop then wakes every frame follows at once.
struct TreeChange {
    const char* what;
    std::function<void(Node* holder, Sprite* decoration, Scene* scene)> change;
    // Whether the decoration and all its ancestors are visible after the change, and so whether
    // frames are expected.
    bool turnsOnScreen;
};

class HiddenDecorationChange : public FramesTest, public ::testing::WithParamInterface<TreeChange> {};

TEST_P(HiddenDecorationChange, WakesTheLoopExactlyWhileTheDecorationIsOnScreen) {
    Node* holder = nullptr;
    Sprite* decoration = nullptr;
    input([&] {
        holder = Node::create();
        decoration = Sprite::createWithSpriteFrame(squareFrame("a.png"));
        holder->setVisible(false);
        scene->addChild(holder);
        holder->addChild(decoration);
        decoration->runAction(RepeatForever::create(RotateBy::create(1, 360)));
    });
    EXPECT_EQ(runFor(0.5), 0);
    input([&] { GetParam().change(holder, decoration, scene); });
    runFor(0.1);  // the drawing the change itself asks for
    framesRun = 0;
    runFor(0.5);
    // Half a second at 60 frames a second is 30 frames; off screen the endless action must cause
    // none. The description is printed because the tests of this suite are named by index only.
    EXPECT_EQ(framesRun, GetParam().turnsOnScreen ? 30 : 0) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Changes, HiddenDecorationChange,
                         ::testing::Values(TreeChange{"the holder shown",
                                                      [](Node* holder, Sprite*, Scene*) { holder->setVisible(true); },
                                                      true},
                                           TreeChange{"the decoration moved to the scene",
                                                      [](Node*, Sprite* decoration, Scene* scene) {
                                                          // Held across the move, as leaving the parent may
                                                          // drop the last reference. Passing false for the
                                                          // cleanup keeps the turning action, without which no
                                                          // frames would follow in the scene.
                                                          decoration->retain();
                                                          decoration->removeFromParentAndCleanup(false);
                                                          scene->addChild(decoration);
                                                          decoration->release();
                                                      },
                                                      true},
                                           TreeChange{"the holder shown and the decoration hidden",
                                                      [](Node* holder, Sprite* decoration, Scene*) {
                                                          holder->setVisible(true);
                                                          decoration->setVisible(false);
                                                      },
                                                      false},
                                           TreeChange{"the holder shown inside a hidden node",
                                                      [](Node* holder, Sprite*, Scene* scene) {
                                                          Node* hidden = Node::create();
                                                          hidden->setVisible(false);
                                                          scene->addChild(hidden);
                                                          holder->retain();
                                                          holder->removeFromParentAndCleanup(false);
                                                          hidden->addChild(holder);
                                                          holder->release();
                                                          // The holder's own flag becomes true, but its new
                                                          // parent is hidden, so visibility has to be judged
                                                          // through the whole chain of ancestors.
                                                          holder->setVisible(true);
                                                      },
                                                      false}));

TEST_F(FramesTest, WhatMovesOnItsOwnSlowsToThirtyFramesASecondWhenInputIsStill) {
    input([&] { sprite->runAction(RepeatForever::create(RotateBy::create(1, 360))); });
    // The full rate holds for the whole calm period: 180 drawings at 60 a second, so 3 s. The 2 s
    // after it give about 60 at the halved rate, with one frame of tolerance at the switch.
    EXPECT_EQ(runFor(FramePacer::CALM_AFTER_SECONDS), 180);
    EXPECT_NEAR(runFor(2), 60, 1);
    // An input that changes nothing is enough to bring back the full rate, because the catch-up
    // itself tells the pacer of it.
    input([] {});
    EXPECT_EQ(runFor(1), 60);
}

TEST_F(FramesTest, ACallOnAHiddenNodeStillComesOnTime) {
    Node* hidden = Node::create();
    hidden->setVisible(false);
    scene->addChild(hidden);
    // A time before the start, so the check below fails if the call never comes.
    double calledAt = -1;
    double start = now;
    input([&] {
        hidden->runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([&] { calledAt = now; })));
    });
    EXPECT_EQ(runFor(1), 0);
    EXPECT_NEAR(calledAt - start, 0.5, kFrame + 1e-6);
}

TEST_F(FramesTest, ATimerWakesOnTimeAndDrawsOnlyWhenItChangesText) {
    Label* clock = Label::createWithSystemFont("9:59", "Arial", 20);
    scene->addChild(clock);
    runFor(0.5);
    int ticks = 0;
    framesRun = 0;
    input([&] {
        clock->schedule(
            [&](float) {
                ++ticks;
                clock->setString("9:58");
            },
            1, "clock");
    });
    // The extra 0.01 s leaves room for the fifth tick. Ticks two to five set the text it already
    // has, so they wake the loop without a drawing.
    EXPECT_EQ(runFor(5.01), 1);  // only the first tick changes the text
    EXPECT_EQ(ticks, 5);
    EXPECT_EQ(framesRun, 1 + 5);  // the catch-up and the ticks
}

TEST_F(FramesTest, AScrollDrawsOnceAndAnAnimatedOneEachOfItsSteps) {
    ScrollView* view = ScrollView::create(Size(320, 480), nullptr);
    view->setContentSize(Size(320, 2000));
    scene->addChild(view);
    runFor(0.5);
    view->setContentOffset(Vec2(0, -100));
    EXPECT_EQ(runFor(0.5), 1);
    input([&] { view->setContentOffset(Vec2(0, -300), true); });
    // Only the animated scroll takes steps: 0.15 × 60 = 9. The jump above it is a single change
    // and costs one drawing.
    EXPECT_EQ(runFor(1), 9);  // 0.15 s of 1/60 s frames
}

TEST_F(FramesTest, PressingAButtonDrawsItPressedAndReleased) {
    auto* item = MenuItemSprite::create(Sprite::createWithSpriteFrame(squareFrame("a.png")),
                                        Sprite::createWithSpriteFrame(squareFrame("a.png")), [](Ref*) {});
    item->setPosition(200, 200);
    Menu* menu = Menu::create(item);
    // With the menu at the origin, the item's position is also its place in the scene, so touches
    // at (200, 200) land on it.
    menu->setPosition(Vec2::ZERO);
    scene->addChild(menu);
    runFor(0.5);
    EventDispatcher* dispatcher = director()->getEventDispatcher();
    input([&] { dispatcher->dispatchTouch(Phase::BEGAN, 0, Vec2(200, 200)); });
    EXPECT_EQ(runFor(0.5), 1);
    input([&] { dispatcher->dispatchTouch(Phase::ENDED, 0, Vec2(200, 200)); });
    EXPECT_EQ(runFor(0.5), 1);
}

TEST_F(FramesTest, AnExposedWindowIsDrawnOnce) {
    // Nothing in the scene changes here; the request alone must bring one frame and one drawing.
    input([&] { director()->requestDrawing(); });
    EXPECT_EQ(runFor(1), 1);
}

TEST_F(FramesTest, AStoppedAnimationSleepsAndDoesNotJumpWhenStarted) {
    input([&] {
        sprite->runAction(MoveBy::create(1, Vec2(60, 0)));
        director()->stopAnimation();
    });
    framesRun = 0;
    runFor(10);
    EXPECT_EQ(framesRun, 0);
    input([&] { director()->startAnimation(); });
    EXPECT_EQ(runFor(kFrame * 6 + 1e-6), 6);
    // Six frames at 60 units a second move the sprite 6 units, to 106. If the 10 s of standstill
    // counted, the one-second move would already be over at 160.
    EXPECT_NEAR(sprite->getPositionX(), 106, 1e-3);
}

}  // namespace
