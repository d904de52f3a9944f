// Touch dispatch: front-most first, claiming and swallowing, multi-touch listeners behind
// menus, capture ahead of descendants, and listeners that change during dispatch.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerTouchAllAtOnce.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "tests/engine/support/FreshDirector.h"

using namespace engine;
using Phase = EventDispatcher::Phase;

namespace {

// Sends touches through the dispatcher and compares the order in which menus and listeners
// respond. The fixture runs a fresh scene; button() makes menu items that write to fired,
// recorder() registers listeners that write to heard, and tap() or dispatchTouch() drives them.
// The beginning of a touch goes to listeners from the front back; their answers decide who gets
// its later phases, and a claimant that swallows keeps it from those behind. Both records grow
// through a test, so some tests clear one before the next check.
class TouchTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetDirectorWithView();
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
    }
    void TearDown() override { Director::reset(); }

    EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }
    // The same id goes to both calls, as it ties the end of a touch to its beginning.
    void tap(Vec2 point, int id = 0) {
        dispatcher()->dispatchTouch(Phase::BEGAN, id, point);
        dispatcher()->dispatchTouch(Phase::ENDED, id, point);
    }

    // A 40 x 40 button whose callback records its name.
    MenuItemSprite* button(const std::string& name, Vec2 position) {
        auto* frame = SpriteFrame::create(name, "/tmp/none.png", Rect(0, 0, 40, 40), false, Vec2::ZERO, Size(40, 40));
        auto* item = MenuItemSprite::create(Sprite::createWithSpriteFrame(frame), Sprite::createWithSpriteFrame(frame),
                                            [this, name](Ref*) { fired.push_back(name); });
        // Relative to the menu that will hold the item, and the middle of its area: at (0, 0) in a
        // menu at (160, 284) it covers x from 140 to 180.
        item->setPosition(position);
        return item;
    }

    // A one-by-one listener on a plain node that records what it hears.
    EventListenerTouchOneByOne* recorder(Node* node, const std::string& name, bool claim, bool swallow) {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(swallow);
        // Copies name and claim, as the listener outlives this call. The returned claim decides
        // whether later phases are heard: with false a touch leaves just a began entry.
        listener->onTouchBegan = [=, this](Touch*) {
            heard.push_back(name + " began");
            return claim;
        };
        listener->onTouchMoved = [=, this](Touch*) { heard.push_back(name + " moved"); };
        listener->onTouchEnded = [=, this](Touch*) { heard.push_back(name + " ended"); };
        listener->onTouchCancelled = [=, this](Touch*) { heard.push_back(name + " cancelled"); };
        // Registered against the node, so the node's place in the tree decides when the listener
        // hears.
        dispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
        return listener;
    }

    Scene* scene = nullptr;
    std::vector<std::string> fired;
    std::vector<std::string> heard;
};

TEST_F(TouchTest, MenuFiresTheItemATouchBeganAndEndedOn) {
    // The menu sits at the window centre (160, 284); items are placed around it.
    Menu* menu = Menu::create(button("play", Vec2(0, 0)), button("quit", Vec2(0, -100)));
    scene->addChild(menu);
    EXPECT_EQ(menu->getPosition(), Vec2(160, 284));
    // Ten points right of play's centre and six above. The next tap is near quit's centre at (160,
    // 184), and the third hits no item.
    tap(Vec2(170, 290));
    tap(Vec2(150, 190));
    tap(Vec2(10, 10));
    EXPECT_EQ(fired, (std::vector<std::string>{"play", "quit"}));
}

TEST_F(TouchTest, ItemShowsItsSelectedPictureOnlyWhileTheTouchIsOverIt) {
    MenuItemSprite* play = button("play", Vec2::ZERO);
    scene->addChild(Menu::create(play));
    dispatcher()->dispatchTouch(Phase::BEGAN, 1, Vec2(160, 284));
    EXPECT_TRUE(play->isSelected());
    EXPECT_TRUE(play->getSelectedImage()->isVisible());
    EXPECT_FALSE(play->getNormalImage()->isVisible());
    // 90 points right of the centre, well past the item's edge at 20. The menu keeps its claim on
    // the touch, so moving back selects the item again.
    dispatcher()->dispatchTouch(Phase::MOVED, 1, Vec2(250, 284));
    EXPECT_FALSE(play->isSelected());
    EXPECT_TRUE(play->getNormalImage()->isVisible());
    dispatcher()->dispatchTouch(Phase::MOVED, 1, Vec2(165, 284));
    EXPECT_TRUE(play->isSelected());
    dispatcher()->dispatchTouch(Phase::MOVED, 1, Vec2(250, 284));
    dispatcher()->dispatchTouch(Phase::ENDED, 1, Vec2(250, 284));
    EXPECT_TRUE(fired.empty()) << "released off the item";

    dispatcher()->dispatchTouch(Phase::BEGAN, 2, Vec2(160, 284));
    // Cancelled right over the item, where an ended touch would have fired it.
    dispatcher()->dispatchTouch(Phase::CANCELLED, 2, Vec2(160, 284));
    EXPECT_FALSE(play->isSelected());
    EXPECT_TRUE(fired.empty()) << "a cancelled touch never fires";
}

TEST_F(TouchTest, DisabledHiddenAndOffSceneItemsAndMenusIgnoreTouches) {
    MenuItemSprite* play = button("play", Vec2::ZERO);
    Menu* menu = Menu::create(play);
    scene->addChild(menu);
    Node* listenerNode = Node::create();
    scene->addChild(listenerNode, -1);
    // Sits behind the menu and claims what reaches it, so a touch the menu lets through leaves two
    // entries, began and ended; the four blocked taps make the 8 expected below.
    recorder(listenerNode, "behind", true, true);

    play->setEnabled(false);
    tap(Vec2(160, 284));
    play->setEnabled(true);
    play->setVisible(false);
    tap(Vec2(160, 284));
    play->setVisible(true);
    menu->setEnabled(false);
    tap(Vec2(160, 284));
    menu->setEnabled(true);
    menu->setVisible(false);
    tap(Vec2(160, 284));
    menu->setVisible(true);
    EXPECT_TRUE(fired.empty());
    // Every one of those touches went on to the listener behind.
    EXPECT_EQ(heard.size(), 8u);

    // Holds the menu while it has no parent, since removal drops the scene's reference. The tap in
    // between must not fire, so the single play comes from the tap after its return.
    menu->retain();
    menu->removeFromParent();
    tap(Vec2(160, 284));
    scene->addChild(menu);
    menu->release();
    tap(Vec2(160, 284));
    EXPECT_EQ(fired, (std::vector<std::string>{"play"}));
}

TEST_F(TouchTest, OfTwoOverlappingMenusTheFrontOneTakesTheTouch) {
    Menu* back = Menu::create(button("back", Vec2::ZERO));
    Menu* front = Menu::create(button("front", Vec2(10, 0)));
    // Despite its name this menu starts in front, with z 2 against 1.
    scene->addChild(back, 2);
    scene->addChild(front, 1);
    tap(Vec2(175, 284));  // on both items: the menu with the higher z wins
    EXPECT_EQ(fired, (std::vector<std::string>{"back"}));

    // Equal z: the later arrival is drawn on top and hears first.
    back->setLocalZOrder(1);
    front->setLocalZOrder(1);
    fired.clear();
    tap(Vec2(175, 284));
    EXPECT_EQ(fired, (std::vector<std::string>{"front"}));
    // The back item covers x from 140 to 180 and the front one 150 to 190. The front menu hears
    // first but has no item at 141, so it does not claim the touch and the back menu gets it.
    tap(Vec2(141, 284));  // only on the back item
    EXPECT_EQ(fired, (std::vector<std::string>{"front", "back"}));
}

TEST_F(TouchTest, InsideOneMenuTheTopItemTakesTheTouch) {
    scene->addChild(Menu::create(button("under", Vec2::ZERO), button("over", Vec2(20, 0))));
    tap(Vec2(185, 284));
    EXPECT_EQ(fired, (std::vector<std::string>{"over"}));
}

TEST_F(TouchTest, PriorityFollowsTheDrawOrderIncludingNegativeZChildren) {
    // Draw order: below (z -1 child of parent), parent, above (z 1 child), sibling (drawn last).
    Node* parent = Node::create();
    Node* below = Node::create();
    Node* above = Node::create();
    Node* sibling = Node::create();
    parent->addChild(below, -1);
    parent->addChild(above, 1);
    scene->addChild(parent);
    scene->addChild(sibling);
    // None of the four claims or swallows, so all hear the touch and heard shows the complete
    // order. The recorders do not look at the point, so (1, 1) serves for nodes anywhere.
    recorder(below, "below", false, false);
    recorder(parent, "parent", false, false);
    recorder(above, "above", false, false);
    recorder(sibling, "sibling", false, false);
    dispatcher()->dispatchTouch(Phase::BEGAN, 0, Vec2(1, 1));
    EXPECT_EQ(heard, (std::vector<std::string>{"sibling began", "above began", "parent began", "below began"}));

    // A capturing listener hears before everything inside its node, still after what is in front.
    heard.clear();
    // A second listener on the same node: it moves ahead of above, while parent's first listener
    // keeps its place behind it. The flag is set after registering and must still count for the
    // next touch.
    recorder(parent, "capture", false, false)->setCapturesBeforeDescendants(true);
    dispatcher()->dispatchTouch(Phase::BEGAN, 1, Vec2(1, 1));
    EXPECT_EQ(heard, (std::vector<std::string>{"sibling began", "capture began", "above began", "parent began",
                                               "below began"}));
}

TEST_F(TouchTest, ClaimantsGetMovesAndEndsAndASwallowerHidesTheTouchFromThoseBehind) {
    Node* front = Node::create();
    Node* middle = Node::create();
    Node* back = Node::create();
    scene->addChild(back);
    scene->addChild(middle);
    scene->addChild(front);
    // Claims without swallowing, so the touch goes on to middle. That one swallows as well, so
    // back does not even hear the beginning.
    recorder(front, "front", true, false);
    recorder(middle, "middle", true, true);
    recorder(back, "back", true, true);
    dispatcher()->dispatchTouch(Phase::BEGAN, 0, Vec2(1, 1));
    dispatcher()->dispatchTouch(Phase::MOVED, 0, Vec2(2, 1));
    dispatcher()->dispatchTouch(Phase::ENDED, 0, Vec2(2, 1));
    EXPECT_EQ(heard, (std::vector<std::string>{"front began", "middle began", "front moved", "middle moved",
                                               "front ended", "middle ended"}));
}

TEST_F(TouchTest, MultiTouchLayerBehindAMenuGetsOnlyTheTouchesNotSwallowed) {
    Layer* input = Layer::create();
    scene->addChild(input, 0);
    scene->addChild(Menu::create(button("ok", Vec2::ZERO)), 1);
    // Holds one inner list per call, so {{2, 3}} also shows that the two fingers arrive together
    // in a single call.
    std::vector<std::vector<int>> began;
    int ended = 0;
    auto* listener = EventListenerTouchAllAtOnce::create();
    listener->onTouchesBegan = [&](const std::vector<Touch*>& touches) {
        std::vector<int> ids;
        for (Touch* touch : touches) ids.push_back(touch->id);
        began.push_back(ids);
    };
    listener->onTouchesEnded = [&](const std::vector<Touch*>& touches) { ended += static_cast<int>(touches.size()); };
    dispatcher()->addEventListenerWithSceneGraphPriority(listener, input);

    // Finger 1 on the button, fingers 2 and 3 elsewhere, all in one event.
    dispatcher()->dispatchTouches(Phase::BEGAN, {{1, Vec2(160, 284)}, {2, Vec2(10, 10)}, {3, Vec2(300, 500)}});
    dispatcher()->dispatchTouches(Phase::ENDED, {{1, Vec2(160, 284)}, {2, Vec2(10, 10)}, {3, Vec2(300, 500)}});
    EXPECT_EQ(began, (std::vector<std::vector<int>>{{2, 3}}));
    EXPECT_EQ(ended, 2);
    EXPECT_EQ(fired, (std::vector<std::string>{"ok"}));
}

TEST_F(TouchTest, TakeOverCancelsTheOtherClaimants) {
    Node* front = Node::create();
    Node* back = Node::create();
    scene->addChild(back);
    scene->addChild(front);
    auto* owner = recorder(front, "front", true, false);
    // Claims as well, which front allows by not swallowing, so there is a second claimant to
    // cancel.
    recorder(back, "back", true, false);
    dispatcher()->dispatchTouch(Phase::BEGAN, 0, Vec2(1, 1));
    // back hears its cancellation before the next move, and front gets the move and the end alone.
    dispatcher()->takeOverTouch(0, owner);
    dispatcher()->dispatchTouch(Phase::MOVED, 0, Vec2(2, 2));
    dispatcher()->dispatchTouch(Phase::ENDED, 0, Vec2(2, 2));
    EXPECT_EQ(heard,
              (std::vector<std::string>{"front began", "back began", "back cancelled", "front moved", "front ended"}));
}

TEST_F(TouchTest, ListenersAddedOrRemovedDuringDispatchAreSafe) {
    Node* front = Node::create();
    Node* back = Node::create();
    scene->addChild(back);
    scene->addChild(front);
    EventListenerTouchOneByOne* backListener = recorder(back, "back", true, false);
    auto* remover = EventListenerTouchOneByOne::create();
    // Changes the listeners from inside the dispatch. back, removed before its turn, hears
    // nothing, and late, added in the middle, has no part in this touch, neither its beginning nor
    // its end. The next touch is the first it hears.
    remover->onTouchBegan = [&](Touch*) {
        heard.push_back("remover began");
        dispatcher()->removeEventListener(backListener);
        dispatcher()->removeEventListener(remover);
        recorder(front, "late", true, false);
        return true;
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(remover, front);
    dispatcher()->dispatchTouch(Phase::BEGAN, 0, Vec2(1, 1));
    dispatcher()->dispatchTouch(Phase::ENDED, 0, Vec2(1, 1));
    EXPECT_EQ(heard, (std::vector<std::string>{"remover began"}));
    tap(Vec2(1, 1), 1);
    EXPECT_EQ(heard, (std::vector<std::string>{"remover began", "late began", "late ended"}));

    // A button whose callback removes its own menu.
    Menu* menu = Menu::create();
    auto* frame = SpriteFrame::create("x", "/tmp/none.png", Rect(0, 0, 40, 40), false, Vec2::ZERO, Size(40, 40));
    // Captures the bare pointer, which holds no reference, so the menu's life hangs on the scene.
    menu->addItem(MenuItemSprite::create(Sprite::createWithSpriteFrame(frame), nullptr,
                                         [menu](Ref*) { menu->removeFromParent(); }));
    scene->addChild(menu, 5);
    Director::getInstance()->mainLoop(1.0f / 60);  // the scene holds the only reference now
    // Removing the menu drops its last reference while its item's callback is still running and
    // the touch is still being dispatched.
    tap(Vec2(160, 284), 2);
    EXPECT_EQ(scene->getChildrenCount(), 2u);
}

TEST_F(TouchTest, ListenersOfNodesOffSceneOrDisabledHearNothing) {
    Node* detached = Node::create();
    // Has a listener but no place in the scene, so it cannot hear; the other node is in the scene
    // with its listener switched off.
    recorder(detached, "detached", true, true);
    Node* disabled = Node::create();
    scene->addChild(disabled);
    recorder(disabled, "disabled", true, true)->setEnabled(false);
    tap(Vec2(1, 1));
    EXPECT_TRUE(heard.empty());
}

// The order is worked out once and kept while nothing changes: each change between two touches
// must still reach the next touch.
TEST_F(TouchTest, EachChangeOfTheTreeOrTheListenersBetweenTouchesReordersTheNextTouch) {
    Node* back = Node::create();
    Node* front = Node::create();
    scene->addChild(back);
    scene->addChild(front);
    recorder(back, "back", false, false);
    EventListener* frontListener = recorder(front, "front", false, false);
    Node* newcomer = Node::create();
    Node* holder = Node::create();
    // Filled by one step and read by the last, as the listener does not exist yet when the table
    // is built.
    std::vector<EventListener*> newcomerListener;
    // The steps build on each other, so their order matters: back, for one, keeps the z 1 of the
    // second step to the end. A step added in the middle changes what the later ones should
    // expect.
    const struct {
        const char* change;
        std::function<void()> make;
        std::vector<std::string> heard;
    } steps[] = {
        {"nothing", [] {}, {"front", "back"}},
        {"z order", [&] { back->setLocalZOrder(1); }, {"back", "front"}},
        {"added in front", [&] { scene->addChild(newcomer, 2); }, {"back", "front"}},
        {"listener added",
         [&] { newcomerListener.push_back(recorder(newcomer, "newcomer", false, false)); },
         {"newcomer", "back", "front"}},
        {"disabled", [&] { frontListener->setEnabled(false); }, {"newcomer", "back"}},
        {"enabled", [&] { frontListener->setEnabled(true); }, {"newcomer", "back", "front"}},
        {"moved under a back node",
         [&] {
             // Keeps the newcomer alive between its two parents. Its listener stays registered
             // through the move: under holder at z -1 the newcomer is drawn first and so heard
             // last.
             newcomer->retain();
             newcomer->removeFromParent();
             scene->addChild(holder, -1);
             holder->addChild(newcomer);
             newcomer->release();
         },
         {"back", "front", "newcomer"}},
        {"left the scene", [&] { holder->removeFromParent(); }, {"back", "front"}},
        {"back in the scene", [&] { scene->addChild(holder, 3); }, {"newcomer", "back", "front"}},
        {"listener removed", [&] { dispatcher()->removeEventListener(newcomerListener[0]); }, {"back", "front"}},
    };
    for (const auto& step : steps) {
        step.make();
        // Cleared after the change and before the touch, so the comparison covers this step's
        // touch alone.
        heard.clear();
        dispatcher()->dispatchTouch(Phase::BEGAN, 0, Vec2(1, 1));
        // Ends the touch so that id 0 can be used again by the next step. The recorders did not
        // claim, so it adds no entry and expected holds began entries alone.
        dispatcher()->dispatchTouch(Phase::CANCELLED, 0, Vec2(1, 1));
        std::vector<std::string> expected;
        for (const std::string& name : step.heard) expected.push_back(name + " began");
        EXPECT_EQ(heard, expected) << "after: " << step.change;
    }
}

}  // namespace
