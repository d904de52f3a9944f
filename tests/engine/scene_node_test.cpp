// Scene graph: child order, ownership, enter/exit, geometry, cascaded opacity and colour.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions/MoveBy.h"
#include "engine/base/Ref.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/Scheduler.h"
#include "engine/scene/Layer.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "tests/engine/support/FreshDirector.h"

using namespace engine;

// A game-side class: its dump name is its plain class name.
class TitleLayer : public Layer {};

namespace {

constexpr float kFrame = 1.0f / 60;

// Gives each test a new Director with a view, whose 320 x 568 design size is the one the layer
// tests expect. Tests that never run a frame clear the autorelease pool themselves, since the pool
// is otherwise emptied at the end of a frame.
class NodeTest : public ::testing::Test {
protected:
    void SetUp() override { resetDirectorWithView(); }
    void TearDown() override { Director::reset(); }
};

// A node that writes its life cycle into a log owned by the test. The log is a plain pointer and
// the destructor writes to it as well, so the vector must outlive every recorder.
class Recorder : public Node {
public:
    static Recorder* create(std::vector<std::string>* events, std::string name) {
        auto* node = new Recorder();
        node->_events = events;
        node->_name = std::move(name);
        node->init();
        node->autorelease();
        return node;
    }
    ~Recorder() override { _events->push_back("~" + _name); }
    // The base call comes first and enters the children, so a child's entry stands before its
    // parent's.
    void onEnter() override {
        Node::onEnter();
        _events->push_back("enter " + _name);
    }
    void onEnterTransitionDidFinish() override {
        Node::onEnterTransitionDidFinish();
        _events->push_back("finish " + _name);
    }
    // Logged before the base call, which passes the exit on to the children, so here the parent's
    // entry comes first.
    void onExit() override {
        _events->push_back("exit " + _name);
        Node::onExit();
    }

private:
    std::vector<std::string>* _events = nullptr;
    std::string _name;
};

std::vector<int> tagsOf(const Node* parent) {
    std::vector<int> tags;
    for (const Node* child : parent->getChildren()) tags.push_back(child->getTag());
    return tags;
}

// Compares with a small tolerance, because rotated boxes go through sine and cosine and are rarely
// exact.
void expectRect(const Rect& actual, float x, float y, float w, float h) {
    EXPECT_NEAR(actual.origin.x, x, 1e-4);
    EXPECT_NEAR(actual.origin.y, y, 1e-4);
    EXPECT_NEAR(actual.size.width, w, 1e-4);
    EXPECT_NEAR(actual.size.height, h, 1e-4);
}

TEST_F(NodeTest, ChildrenAreSortedByZAndKeepTheirOrderOfArrival) {
    Node* parent = Node::create();
    parent->addChild(Node::create(), 2, 1);
    parent->addChild(Node::create(), -1, 2);
    parent->addChild(Node::create(), 2, 3);
    parent->addChild(Node::create(), 0, 4);
    parent->addChild(Node::create(), -1, 5);
    // By z: -1 holds tags 2 and 5, 0 holds 4, and 2 holds 1 and 3, each group in the order the
    // nodes were added.
    EXPECT_EQ(tagsOf(parent), (std::vector<int>{2, 5, 4, 1, 3}));

    // A reordered child comes after the others of its new z.
    parent->getChildByTag(1)->setLocalZOrder(0);
    EXPECT_EQ(tagsOf(parent), (std::vector<int>{2, 5, 4, 1, 3}));
    // Tag 4 already has z 0, yet setting it again moves the node behind tag 1. Setting the same z
    // is therefore not without effect.
    parent->getChildByTag(4)->setLocalZOrder(0);
    EXPECT_EQ(tagsOf(parent), (std::vector<int>{2, 5, 1, 4, 3}));
    parent->getChildByTag(2)->setLocalZOrder(5);
    EXPECT_EQ(tagsOf(parent), (std::vector<int>{5, 1, 4, 3, 2}));
    AutoreleasePool::getInstance()->clear();
}

TEST_F(NodeTest, ParentsOwnTheirChildrenAndThePoolDropsItsReferenceAtTheEndOfTheFrame) {
    std::vector<std::string> events;
    Node* parent = Node::create();
    // Without this the pool would hold the sole reference to the parent, and the frame below would
    // free it.
    parent->retain();
    parent->addChild(Recorder::create(&events, "kept"), 0, 1);
    Recorder::create(&events, "orphan");
    Director::getInstance()->mainLoop(kFrame);
    // The orphan had nothing but the pool's reference, so the end of the frame frees it. "kept"
    // survives on its parent's reference, the one counted below.
    EXPECT_EQ(events, (std::vector<std::string>{"~orphan"}));
    EXPECT_EQ(AutoreleasePool::getInstance()->size(), 0u);
    EXPECT_EQ(parent->getChildByTag(1)->getReferenceCount(), 1u);

    // The parent holds the last reference by now, so removing the child frees it at once, without
    // waiting for the pool.
    parent->removeChildByTag(1);
    EXPECT_EQ(events.back(), "~kept");
    parent->addChild(Recorder::create(&events, "last"));
    AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(events.back(), "~kept");
    // Balances the retain above. The pool gave up its reference to the parent at the end of the
    // frame, so this one is the last.
    parent->release();
    EXPECT_EQ(events.back(), "~last") << "a freed parent releases its children";
    AutoreleasePool::getInstance()->clear();
}

TEST_F(NodeTest, EnterAndExitReachEveryDescendant) {
    std::vector<std::string> events;
    Scene* scene = Scene::create();
    Recorder* a = Recorder::create(&events, "a");
    a->addChild(Recorder::create(&events, "b"));
    scene->addChild(a);
    Director::getInstance()->runWithScene(scene);
    // Entering runs through the whole tree before the first "finish" is sent. Within each pass b
    // stands before a because the recorder logs after its base call.
    EXPECT_EQ(events, (std::vector<std::string>{"enter b", "enter a", "finish b", "finish a"}));
    EXPECT_TRUE(a->isRunning());

    events.clear();
    a->addChild(Recorder::create(&events, "c"));  // joins a running tree: enters at once
    EXPECT_EQ(events, (std::vector<std::string>{"enter c", "finish c"}));

    events.clear();
    // Held across the removal so that the node and its children can still be examined afterwards.
    a->retain();
    a->removeFromParent();
    EXPECT_EQ(events, (std::vector<std::string>{"exit a", "exit b", "exit c"}));
    EXPECT_FALSE(a->isRunning());
    // b is still attached to a, but it stopped running together with its parent.
    EXPECT_FALSE(a->getChildren()[0]->isRunning());
    a->release();
    Director::reset();  // frees the recorders while their log still exists
    EXPECT_EQ(events.back(), "~c");
}

TEST_F(NodeTest, RemovingWithCleanupStopsActionsAndTimersOfTheWholeSubtree) {
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    scene->addChild(parent);
    int ticks = 0;
    child->schedule([&](float) { ++ticks; }, 0, "tick");
    child->runAction(MoveBy::create(1, Vec2(10, 0)));
    parent->retain();

    // Without cleanup the subtree leaves the scene with its action and timer merely held, so a
    // node can be moved elsewhere and carry on.
    parent->removeFromParentAndCleanup(false);
    EXPECT_EQ(child->getNumberOfRunningActions(), 1u);
    EXPECT_TRUE(child->isScheduled("tick"));
    scene->addChild(parent);
    Director::getInstance()->mainLoop(kFrame);
    // The timer resumes when the parent joins the scene again: one frame, one tick.
    EXPECT_EQ(ticks, 1);

    // The plain form cleans up. The action and the timer belong to the child, so this shows that
    // the cleanup goes below the removed node.
    parent->removeFromParent();
    EXPECT_EQ(child->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(child->isScheduled("tick"));
    parent->release();
}

TEST_F(NodeTest, TimersOfANodeOffSceneWaitUntilItEnters) {
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    Node* node = Node::create();
    // The node has no parent yet, so without this reference the first frame's end would free it.
    node->retain();
    int ticks = 0;
    node->schedule([&](float) { ++ticks; }, 0, "tick");
    for (int i = 0; i < 5; ++i) Director::getInstance()->mainLoop(kFrame);
    // Scheduling is allowed off scene, but the timer stands still until the node enters.
    EXPECT_EQ(ticks, 0);
    scene->addChild(node);
    for (int i = 0; i < 5; ++i) Director::getInstance()->mainLoop(kFrame);
    EXPECT_EQ(ticks, 5);
    node->removeFromParentAndCleanup(false);
    for (int i = 0; i < 5; ++i) Director::getInstance()->mainLoop(kFrame);
    // Leaving without cleanup puts the timer on hold again, so the count stays at 5.
    EXPECT_EQ(ticks, 5);
    node->release();
}

TEST_F(NodeTest, TypeNamesDropTheEngineNamespace) {
    EXPECT_EQ(Node::create()->getTypeName(), "Node");
    EXPECT_EQ(LayerColor::create(Color4B::BLACK)->getTypeName(), "LayerColor");
    // TitleLayer is declared at global scope, so its name has no namespace to drop.
    EXPECT_EQ(createAutoreleased<TitleLayer>()->getTypeName(), "TitleLayer");
    AutoreleasePool::getInstance()->clear();
}

TEST_F(NodeTest, BoundingBoxFollowsAnchorScaleAndRotation) {
    Node* node = Node::create();
    node->setContentSize(Size(40, 20));
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    node->setPosition(100, 200);
    // The position places the anchor, so the box starts half its size away: 100 - 20 = 80 and 200
    // - 10 = 190.
    expectRect(node->getBoundingBox(), 80, 190, 40, 20);

    node->setScale(2, 0.5f);
    // Scaling keeps the anchor fixed: the box is 80 x 10 about (100, 200), so it starts at 60 and
    // 195.
    expectRect(node->getBoundingBox(), 60, 195, 80, 10);

    // A quarter turn clockwise (y up) about the anchor swaps the sides exactly.
    node->setScale(1);
    node->setRotation(90);
    expectRect(node->getBoundingBox(), 90, 180, 20, 40);
    // The right end of the content (x = 40) turns down below the pivot.
    Vec2 right = node->getNodeToParentTransform().apply(Vec2(40, 10));
    EXPECT_NEAR(right.x, 100, 1e-4);
    EXPECT_NEAR(right.y, 180, 1e-4);

    node->setRotation(0);
    node->setAnchorPoint(Vec2(0, 1));
    // With the anchor at the top left, the position names that corner and the box hangs below it:
    // 200 - 20 = 180.
    expectRect(node->getBoundingBox(), 100, 180, 40, 20);
    AutoreleasePool::getInstance()->clear();
}

TEST_F(NodeTest, LayerPositionNamesItsCornerAndItScalesAboutItsCentre) {
    Layer* layer = Layer::create();
    EXPECT_EQ(layer->getContentSize(), Size(320, 568));
    expectRect(layer->getBoundingBox(), 0, 0, 320, 568);
    // Unlike a plain node with a centred anchor, a layer is not shifted by half its size: the
    // position is its lower left corner.
    layer->setPosition(10, 20);
    expectRect(layer->getBoundingBox(), 10, 20, 320, 568);

    layer->setPosition(0, 0);
    layer->setScale(0.5f, 0.25f);
    // The centre (160, 284) stays in place: 160 - 80 = 80 and 284 - 71 = 213.
    expectRect(layer->getBoundingBox(), 80, 213, 160, 142);

    // A child at the layer's centre stays at the window's centre.
    Node* child = Node::create();
    child->setPosition(160, 284);
    layer->addChild(child);
    Vec2 world = child->convertToWorldSpace(Vec2::ZERO);
    EXPECT_NEAR(world.x, 160, 1e-4);
    EXPECT_NEAR(world.y, 284, 1e-4);
    AutoreleasePool::getInstance()->clear();
}

TEST_F(NodeTest, WorldBoxesAndConversionsComposeTheAncestors) {
    Node* outer = Node::create();
    outer->setPosition(50, 60);
    outer->setScale(2);
    outer->setRotation(90);
    Node* inner = Node::create();
    inner->setContentSize(Size(10, 4));
    inner->setPosition(5, 0);
    outer->addChild(inner);
    // inner spans x 5..15, y 0..4 in outer; turned clockwise and doubled: x 50..58, y 30..50.
    expectRect(inner->getWorldBoundingBox(), 50, 30, 8, 20);
    Vec2 point(3.5f, 1.25f);
    // Going to world space and back must return the same point, which checks that the inverse
    // undoes the scale, the turn and both positions.
    Vec2 back = inner->convertToNodeSpace(inner->convertToWorldSpace(point));
    EXPECT_NEAR(back.x, point.x, 1e-4);
    EXPECT_NEAR(back.y, point.y, 1e-4);
    AutoreleasePool::getInstance()->clear();
}

TEST_F(NodeTest, OpacityAndColourCascadeToDescendants) {
    Node* top = Node::create();
    Node* middle = Node::create();
    Node* leaf = Node::create();
    top->addChild(middle);
    middle->addChild(leaf);
    top->setOpacity(128);
    middle->setOpacity(128);
    EXPECT_EQ(leaf->getDisplayedOpacity(), 64);  // 255 x 64 / 255, where 64 = 128 x 128 / 255
    EXPECT_EQ(middle->getDisplayedOpacity(), 64);
    leaf->setOpacity(0);
    EXPECT_EQ(leaf->getDisplayedOpacity(), 0);
    // With top at 255 and the leaf at 255, middle's 128 is what remains. The leaf follows a change
    // made two levels above it.
    top->setOpacity(255);
    leaf->setOpacity(255);
    EXPECT_EQ(leaf->getDisplayedOpacity(), 128);

    top->setColor(Color3B(255, 0, 128));
    middle->setColor(Color3B::GRAY);
    // Each channel is multiplied down the tree and divided by 255: 255 x 166 / 255 = 166, 0 stays
    // 0, and 128 x 166 / 255 = 83.
    EXPECT_EQ(leaf->getDisplayedColor(), Color3B(166, 0, 83));
    AutoreleasePool::getInstance()->clear();
}

TEST_F(NodeTest, VisibilityInTreeLooksAtEveryAncestor) {
    Node* top = Node::create();
    Node* leaf = Node::create();
    top->addChild(leaf);
    EXPECT_TRUE(leaf->isVisibleInTree());
    top->setVisible(false);
    // isVisible reports the node's own flag, which hiding an ancestor leaves untouched. Code that
    // asks whether a node can be seen needs isVisibleInTree.
    EXPECT_TRUE(leaf->isVisible());
    EXPECT_FALSE(leaf->isVisibleInTree());
    AutoreleasePool::getInstance()->clear();
}

TEST_F(NodeTest, LayerColorTakesItsOpacityFromTheAlpha) {
    // The alpha of 130 becomes the node's opacity and the other three channels its colour. Without
    // a size the layer covers the whole design area.
    LayerColor* dim = LayerColor::create(Color4B(10, 20, 30, 130));
    EXPECT_EQ(dim->getColor(), Color3B(10, 20, 30));
    EXPECT_EQ(dim->getOpacity(), 130);
    EXPECT_EQ(dim->getContentSize(), Size(320, 568));
    LayerColor* small = LayerColor::create(Color4B::WHITE, 30, 40);
    EXPECT_EQ(small->getContentSize(), Size(30, 40));
    AutoreleasePool::getInstance()->clear();
}

}  // namespace
