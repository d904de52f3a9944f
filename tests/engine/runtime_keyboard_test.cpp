// Key dispatch: front-most listener first, a used key stops there, hidden and stopped nodes
// hear nothing; a key presses a menu item only when a tap could; key names and characters.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerKeyboard.h"
#include "engine/runtime/KeyCode.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "tests/engine/support/RunningNodeTest.h"

using namespace engine;

namespace {

// Sends keys through the Director's dispatcher to listeners tied to scene nodes and activates menu
// items directly, then checks what was heard or fired, and in what order. listening() puts a
// recording layer into the scene. A layer writes a key into `heard` before it answers whether it
// used the key, so the log also shows keys that were passed on. The menu fixture builds on this
// one and logs item callbacks in `fired` in the same way. The checks of key names and characters
// need no scene and stand alone.
class KeyboardTest : public RunningNodeTest {
protected:
    EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }

    // A layer added to the scene at z whose listener records the keys and uses those in `uses`.
    Layer* listening(const std::string& name, int z, std::vector<KeyCode> uses) {
        Layer* layer = Layer::create();
        scene->addChild(layer, z);
        auto* listener = EventListenerKeyboard::create();
        // The callback runs long after this function has returned, so `name` and `uses` are
        // captured by value. Its return value decides the key's fate: true ends the dispatch,
        // false lets the next listener hear it.
        listener->onKeyPressed = [=, this](KeyCode key, bool repeat) {
            heard.push_back(name + (repeat ? " repeat " : " ") + characterOfKey(key));
            return std::find(uses.begin(), uses.end(), key) != uses.end();
        };
        // The listener gets no number of its own: its rank follows the layer's place in the scene,
        // which is why z decides who hears a key first.
        dispatcher()->addEventListenerWithSceneGraphPriority(listener, layer);
        return layer;
    }

    std::vector<std::string> heard;
};

// The back layer is added first, so the order heard comes from z and not from the order of
// registration. A is passed on by the front layer and used by the back one, b stops at the front,
// and Z is heard by both and used by neither.
TEST_F(KeyboardTest, FrontMostHearsFirstAndAUsedKeyGoesNoFurther) {
    listening("back", 1, {KeyCode::A});
    listening("front", 2, {KeyCode('b')});
    EXPECT_TRUE(dispatcher()->dispatchKey(KeyCode::A));
    EXPECT_TRUE(dispatcher()->dispatchKey(KeyCode('b'), true));
    EXPECT_FALSE(dispatcher()->dispatchKey(KeyCode::Z));
    // NONE is not a key: it returns false and leaves no entry in `heard`.
    EXPECT_FALSE(dispatcher()->dispatchKey(KeyCode::NONE));
    const std::vector<std::string> expected = {"front a", "back a", "front repeat b", "front z", "back z"};
    EXPECT_EQ(heard, expected);
}

// The layers that must stay silent would all use the key, while the shown one uses nothing. If any
// of them still heard A, dispatchKey would return true and the log would change too.
TEST_F(KeyboardTest, HiddenOrRemovedLayersHearNothing) {
    Layer* hidden = listening("hidden", 2, {KeyCode::A});
    Layer* parentHidden = Layer::create();
    scene->addChild(parentHidden, 3);
    Layer* removed = listening("removed", 4, {KeyCode::A});
    listening("shown", 1, {});
    hidden->setVisible(false);
    // A listener whose node is inside a hidden parent is as hidden.
    auto* inner = EventListenerKeyboard::create();
    inner->onKeyPressed = [this](KeyCode, bool) {
        heard.push_back("inner");
        return true;
    };
    Layer* child = Layer::create();
    parentHidden->addChild(child);
    dispatcher()->addEventListenerWithSceneGraphPriority(inner, child);
    parentHidden->setVisible(false);
    removed->removeFromParent();

    EXPECT_FALSE(dispatcher()->dispatchKey(KeyCode::A));
    EXPECT_EQ(heard, std::vector<std::string>{"shown a"});
}

class MenuKeyTest : public KeyboardTest {
protected:
    // Both sprites share one 40 x 40 frame. That size gives the item the box whose centre is
    // touched later in the test.
    MenuItemSprite* button(const std::string& name) {
        auto* frame = SpriteFrame::create(name, "/tmp/none.png", Rect(0, 0, 40, 40), false, Vec2::ZERO, Size(40, 40));
        return MenuItemSprite::create(Sprite::createWithSpriteFrame(frame), Sprite::createWithSpriteFrame(frame),
                                      [this, name](Ref*) { fired.push_back(name); });
    }
    std::vector<std::string> fired;
};

// Whatever would keep a tap from pressing the item keeps a key from it too.
TEST_F(MenuKeyTest, AnItemFiresOnlyWhenATapCouldPressIt) {
    MenuItemSprite* item = button("play");
    MenuItemSprite* other = button("other");
    Menu* menu = Menu::create(item);
    scene->addChild(menu);
    // This menu is never added to the scene, so its own item must not fire although both are
    // enabled and visible.
    Menu* elsewhere = Menu::create(other);

    EXPECT_TRUE(menu->activateItem(item));
    // Each block below switches off one condition and restores it before the next, so a refusal
    // has a single cause.
    item->setEnabled(false);
    EXPECT_FALSE(menu->activateItem(item)) << "disabled item";
    item->setEnabled(true);
    menu->setEnabled(false);
    EXPECT_FALSE(menu->activateItem(item)) << "disabled menu";
    menu->setEnabled(true);
    item->setVisible(false);
    EXPECT_FALSE(menu->activateItem(item)) << "hidden item";
    item->setVisible(true);
    menu->setVisible(false);
    EXPECT_FALSE(menu->activateItem(item)) << "hidden menu";
    menu->setVisible(true);
    EXPECT_FALSE(menu->activateItem(other)) << "an item of another menu";
    EXPECT_FALSE(elsewhere->activateItem(other)) << "a menu not on screen";
    // A finger holding the item down owns it until it lifts.
    const Rect box = item->getWorldBoundingBox();
    const Vec2 centre(box.getMidX(), box.getMidY());
    dispatcher()->dispatchTouch(EventDispatcher::Phase::BEGAN, 1, centre);
    EXPECT_FALSE(menu->activateItem(item)) << "pressed by a touch";
    // Cancelling frees the item without firing it. `fired` therefore ends with two entries, from
    // the first and the last activateItem, and none from the touch.
    dispatcher()->dispatchTouch(EventDispatcher::Phase::CANCELLED, 1, centre);
    EXPECT_TRUE(menu->activateItem(item));

    EXPECT_EQ(fired, (std::vector<std::string>{"play", "play"}));
}

// Letters and names match in either case, as "R" and "enter" show, but a name must be complete:
// "Esc" gives NONE, as do the empty string and names that are not in the table.
TEST(KeyCodeTest, NamesAndCharacters) {
    struct Case {
        const char* name;
        KeyCode key;
    };
    const Case cases[] = {{"1", KeyCode('1')},
                          {"5", KeyCode('5')},
                          {"r", KeyCode('r')},
                          {"R", KeyCode('r')},
                          {"Escape", KeyCode::ESCAPE},
                          {"enter", KeyCode::ENTER},
                          {"Space", KeyCode::SPACE},
                          {"Up", KeyCode::UP},
                          {"Down", KeyCode::DOWN},
                          {"PageUp", KeyCode::PAGE_UP},
                          {"PageDown", KeyCode::PAGE_DOWN},
                          {"Home", KeyCode::HOME},
                          {"End", KeyCode::END},
                          {"F12", KeyCode::NONE},
                          {"", KeyCode::NONE},
                          {"#", KeyCode::NONE},
                          {"Esc", KeyCode::NONE}};
    for (const Case& c : cases) EXPECT_EQ(keyForName(c.name), c.key) << c.name;
    EXPECT_EQ(characterOfKey(keyForCharacter('7')), '7');
    // Capitals fold to the lower-case key, so a letter has one code whether or not it was typed as
    // a capital.
    EXPECT_EQ(characterOfKey(keyForCharacter('Q')), 'q');
    // A key without a printable character gives 0, so callers must check for 0 before using the
    // result as text.
    EXPECT_EQ(characterOfKey(KeyCode::ENTER), 0);
}

}  // namespace
