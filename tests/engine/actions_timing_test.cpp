// Action timing with 1/60 s frames: exact end values, sequences, repeats, reverses and
// callbacks that remove their own target.
#include <gtest/gtest.h>

#include <vector>

#include "engine/actions/ActionManager.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeIn.h"
#include "engine/actions/FadeOut.h"
#include "engine/actions/FadeTo.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/RotateBy.h"
#include "engine/actions/ScaleBy.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "tests/engine/support/RunningNodeTest.h"

using namespace engine;

namespace {

class ActionsTest : public RunningNodeTest {};

// Counts its destructions so that tests can see when a node is really freed.
class CountedNode : public Node {
public:
    static CountedNode* create(int* destroyed) {
        auto* node = new CountedNode();
        node->_destroyed = destroyed;
        node->init();
        node->autorelease();
        return node;
    }
    ~CountedNode() override { ++*_destroyed; }

private:
    int* _destroyed = nullptr;
};

TEST_F(ActionsTest, MoveToEndsExactlyOnItsTargetAfterThirtyFramesOfHalfASecond) {
    node->setPosition(0.3f, 7.1f);
    node->runAction(MoveTo::create(0.5f, Vec2(0, -1)));
    frames(29);
    EXPECT_NE(node->getPosition(), Vec2(0, -1));
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    frames(1);
    EXPECT_EQ(node->getPosition(), Vec2(0, -1));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, IntervalActionsLandOnExactEndValues) {
    node->setPosition(1.1f, 2.2f);
    node->setScale(0.3f);
    node->setRotation(12.5f);
    node->setOpacity(17);
    node->runAction(MoveBy::create(0.15f, Vec2(0.1f, -3.7f)));
    node->runAction(ScaleTo::create(0.2025f, 1.7f, 0.9f));
    node->runAction(RotateBy::create(0.3f, -33.3f));
    node->runAction(FadeTo::create(0.25f, 130));
    frames(30);
    EXPECT_EQ(node->getPosition(), Vec2(1.1f + 0.1f, 2.2f + -3.7f));
    EXPECT_EQ(node->getScaleX(), 1.7f);
    EXPECT_EQ(node->getScaleY(), 0.9f);
    EXPECT_EQ(node->getRotation(), 12.5f + -33.3f);
    EXPECT_EQ(node->getOpacity(), 130);
    EXPECT_EQ(Director::getInstance()->getActionManager()->totalActions(), 0u);
}

TEST_F(ActionsTest, MoveIsProportionalToElapsedTimeFromTheFirstFrame) {
    node->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
    frames(1);
    EXPECT_NEAR(node->getPositionX(), 1.0f, 1e-4);
    frames(29);
    EXPECT_NEAR(node->getPositionX(), 30.0f, 1e-3);
}

TEST_F(ActionsTest, SequencePassesLeftOverTimeToTheNextAction) {
    // 0.1 s + 0.1 s with 0.075 s frames: the second frame ends the first move 0.05 s
    // early, and the second move starts with those 0.05 s.
    node->runAction(Sequence::create(MoveBy::create(0.1f, Vec2(10, 0)), MoveBy::create(0.1f, Vec2(0, 10))));
    Director::getInstance()->mainLoop(0.075f);
    Director::getInstance()->mainLoop(0.075f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 10);
    EXPECT_NEAR(node->getPositionY(), 5, 1e-3);
    Director::getInstance()->mainLoop(0.075f);
    EXPECT_EQ(node->getPosition(), Vec2(10, 10));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, ConsecutiveInstantsRunInTheSameFrameAndWaitForTheIntervalBeforeThem) {
    std::vector<int> calls;
    node->runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([&] { calls.push_back(1); }),
                                     CallFunc::create([&] { calls.push_back(2); }),
                                     CallFunc::create([&] { calls.push_back(3); }), DelayTime::create(0.1f),
                                     CallFunc::create([&] { calls.push_back(4); })));
    frames(29);
    EXPECT_TRUE(calls.empty());
    frames(1);
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 3}));
    frames(6);
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(ActionsTest, DialogDropSequenceEndsAtItsLastPosition) {
    // Three moves of 0.15 s, 0.2025 s and 0.15 s (0.5025 s): done on the 31st frame.
    node->setPosition(0, 568);
    node->runAction(Sequence::create(MoveTo::create(0.15f, Vec2(0, -40)), MoveTo::create(0.2025f, Vec2(0, 5)),
                                     MoveTo::create(0.15f, Vec2(0, -1))));
    frames(30);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    frames(1);
    EXPECT_EQ(node->getPosition(), Vec2(0, -1));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, RepeatForeverCarriesTheOverrunIntoTheNextRound) {
    // A bob of 0.3 s down, 0.1 s pause, 0.3 s up: 0.7 s per round. After 7 s (420 frames)
    // exactly ten rounds have passed, so the node is back at its start, not drifting.
    node->setPosition(50, 100);
    auto* down = MoveBy::create(0.3f, Vec2(0, -10));
    node->runAction(RepeatForever::create(Sequence::create(down, DelayTime::create(0.1f), down->reverse())));
    frames(18);  // 0.3 s: at the bottom
    EXPECT_NEAR(node->getPositionY(), 90, 1e-3);
    frames(402);
    EXPECT_NEAR(node->getPositionY(), 100, 1e-2);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);

    // Rounds with uneven frames stay in step as well: 0.25 s frames over 7 s.
    Node* other = Node::create();
    scene->addChild(other);
    int rounds = 0;
    other->runAction(
        RepeatForever::create(Sequence::create(DelayTime::create(0.7f), CallFunc::create([&] { ++rounds; }))));
    for (int i = 0; i < 28; ++i) Director::getInstance()->mainLoop(0.25f);
    EXPECT_EQ(rounds, 10);
}

TEST_F(ActionsTest, ReversesUndoRelativeActions) {
    node->setPosition(3, 4);
    node->setScale(2);
    node->setRotation(10);
    node->setOpacity(200);
    auto* move = MoveBy::create(0.2f, Vec2(7, -9));
    auto* scale = ScaleBy::create(0.2f, 0.25f, 4);
    auto* rotate = RotateBy::create(0.2f, 180);
    auto* forward = Sequence::create(move, scale, rotate, DelayTime::create(0.1f));
    node->runAction(Sequence::create(forward, forward->reverse()));
    EXPECT_FLOAT_EQ(forward->getDuration(), 0.7f);
    frames(42);  // 0.7 s: forward done
    EXPECT_EQ(node->getPosition(), Vec2(10, -5));
    EXPECT_EQ(node->getScaleX(), 0.5f);
    EXPECT_EQ(node->getScaleY(), 8);
    EXPECT_EQ(node->getRotation(), 190);
    frames(42);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_FLOAT_EQ(node->getPositionX(), 3);
    EXPECT_FLOAT_EQ(node->getPositionY(), 4);
    EXPECT_FLOAT_EQ(node->getScaleX(), 2);
    EXPECT_FLOAT_EQ(node->getScaleY(), 2);
    EXPECT_FLOAT_EQ(node->getRotation(), 10);
}

TEST_F(ActionsTest, FadeReversesSwapInAndOut) {
    struct Case {
        FiniteTimeAction* (*make)();
        uint8_t start, afterForward, afterReverse;
    };
    const Case cases[] = {
        {[]() -> FiniteTimeAction* { return FadeIn::create(0.25f); }, 40, 255, 0},
        {[]() -> FiniteTimeAction* { return FadeOut::create(0.25f); }, 200, 0, 255},
        {[]() -> FiniteTimeAction* { return FadeTo::create(0.25f, 130); }, 0, 130, 0},
    };
    for (const Case& c : cases) {
        node->setOpacity(c.start);
        FiniteTimeAction* forward = c.make();
        node->runAction(forward);
        // Made now: the forward action is freed once it has finished.
        FiniteTimeAction* back = forward->reverse();
        back->retain();
        frames(15);
        EXPECT_EQ(node->getOpacity(), c.afterForward);
        node->runAction(back);
        back->release();
        frames(15);
        EXPECT_EQ(node->getOpacity(), c.afterReverse);
    }
}

TEST_F(ActionsTest, CallFuncRemovingItsOwnTargetFreesItAfterTheStep) {
    int destroyed = 0;
    bool after = false;
    CountedNode* victim = CountedNode::create(&destroyed);
    scene->addChild(victim);
    Director::getInstance()->mainLoop(kFrame);  // drains the pool: the scene holds the only reference
    victim->runAction(Sequence::create(DelayTime::create(0.1f),
                                       CallFunc::create([victim] { victim->removeFromParent(); }),
                                       CallFunc::create([&] { after = true; })));
    victim->runAction(MoveBy::create(1, Vec2(100, 0)));
    frames(6);
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(after) << "a sequence whose target was cleaned up stops";
    EXPECT_EQ(Director::getInstance()->getActionManager()->totalActions(), 0u);
    frames(3);  // nothing steps a freed node
    EXPECT_EQ(destroyed, 1);
}

TEST_F(ActionsTest, CallFuncMayStopAndRunActionsOnItsTarget) {
    int ran = 0;
    node->runAction(Sequence::create(CallFunc::create([&] {
        node->stopAllActions();
        node->runAction(MoveTo::create(0.1f, Vec2(5, 5)));
        node->runAction(CallFunc::create([&] { ++ran; }));
    })));
    frames(1);
    // Actions run from inside a frame start on the next one.
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
    frames(6);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(node->getPosition(), Vec2(5, 5));
}

TEST_F(ActionsTest, CallbackRemovingAnotherNodeMidFrameIsSafe) {
    int destroyed = 0;
    CountedNode* first = CountedNode::create(&destroyed);
    CountedNode* second = CountedNode::create(&destroyed);
    scene->addChild(first);
    scene->addChild(second);
    Director::getInstance()->mainLoop(kFrame);
    second->runAction(MoveBy::create(1, Vec2(1, 0)));
    first->runAction(CallFunc::create([&] { second->removeFromParent(); }));
    frames(2);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(Director::getInstance()->getActionManager()->totalActions(), 0u);
}

TEST_F(ActionsTest, ActionsOfANodeOffSceneWaitUntilItEnters) {
    Node* detached = Node::create();
    detached->retain();
    detached->runAction(MoveTo::create(0.1f, Vec2(9, 9)));
    frames(10);
    EXPECT_EQ(detached->getPosition(), Vec2::ZERO);
    scene->addChild(detached);
    frames(6);
    EXPECT_EQ(detached->getPosition(), Vec2(9, 9));

    // Leaving the scene pauses them, coming back resumes them where they were.
    detached->runAction(MoveBy::create(0.5f, Vec2(30, 0)));
    frames(15);
    EXPECT_NEAR(detached->getPositionX(), 24, 1e-3);
    detached->removeFromParentAndCleanup(false);
    frames(30);
    EXPECT_NEAR(detached->getPositionX(), 24, 1e-3);
    scene->addChild(detached);
    frames(15);
    EXPECT_EQ(detached->getPositionX(), 39);
    detached->release();
}

// The steps of what only changes how a hidden node looks wait while it stays hidden (frames
// go on for others); shown again, it is exactly where it would have been. An action started
// on it meanwhile starts from then, not from when the waiting began.
TEST_F(ActionsTest, AHiddenNodesLookWaitsAndCatchesUpExactlyWhenShown) {
    Node* holder = Node::create();
    scene->addChild(holder);
    Node* decoration = Node::create();
    holder->addChild(decoration);
    decoration->runAction(
        RepeatForever::create(Sequence::create(MoveBy::create(0.5f, Vec2(10, 0)), MoveBy::create(0.5f, Vec2(-10, 0)))));
    int calls = 0;
    node->runAction(
        RepeatForever::create(Sequence::create(DelayTime::create(kFrame), CallFunc::create([&] { ++calls; }))));
    frames(15);
    EXPECT_NEAR(decoration->getPositionX(), 5, 1e-3);

    holder->setVisible(false);
    frames(20);
    EXPECT_NEAR(decoration->getPositionX(), 5, 1e-3) << "not stepped while hidden";
    EXPECT_GE(calls, 34) << "the other node's frames went on";
    decoration->runAction(MoveBy::create(0.25f, Vec2(0, 8)));
    EXPECT_NEAR(decoration->getPositionX(), 10 - 10 * (35 * kFrame - 0.5f) / 0.5f, 1e-3)
        << "the waiting actions took their time first";
    frames(15);
    EXPECT_NEAR(decoration->getPositionY(), 0, 1e-3) << "the new action waits too";

    // Shown, it takes the time at once, before the next frame: 50 frames (0.833 s) into the
    // back-and-forth, 15 (0.25 s) into the new move.
    holder->setVisible(true);
    EXPECT_NEAR(decoration->getPositionX(), 10 - 10 * (50 * kFrame - 0.5f) / 0.5f, 1e-3);
    EXPECT_NEAR(decoration->getPositionY(), 8, 1e-3);
    EXPECT_EQ(decoration->getNumberOfRunningActions(), 1u) << "the finished move ended in its catch-up step";
    frames(1);
    EXPECT_NEAR(decoration->getPositionX(), 10 - 10 * (51 * kFrame - 0.5f) / 0.5f, 1e-3);
}

TEST_F(ActionsTest, StopActionByTagAndGetActionByTag) {
    auto* move = MoveBy::create(1, Vec2(10, 0));
    move->setTag(7);
    node->runAction(move);
    node->runAction(RotateBy::create(1, 90));
    EXPECT_EQ(node->getActionByTag(7), move);
    node->stopActionByTag(7);
    EXPECT_EQ(node->getActionByTag(7), nullptr);
    frames(60);
    EXPECT_EQ(node->getPositionX(), 0);
    EXPECT_EQ(node->getRotation(), 90);
}

TEST_F(ActionsTest, ClonesAreFreshCopies) {
    auto* sequence = Sequence::create(MoveBy::create(0.1f, Vec2(1, 0)), MoveBy::create(0.1f, Vec2(0, 1)));
    sequence->retain();
    node->runAction(sequence);
    frames(12);
    Node* other = Node::create();
    scene->addChild(other);
    other->runAction(sequence->clone());
    sequence->release();
    frames(12);
    EXPECT_EQ(other->getPosition(), Vec2(1, 1));
    EXPECT_EQ(node->getPosition(), Vec2(1, 1));
}

}  // namespace
