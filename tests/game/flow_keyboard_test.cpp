// The keyboard through the real game: each key does what the tap it stands for does, through
// the same buttons, so a key is refused wherever the tap would be.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/KeyCode.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/ScrollView.h"
#include "game/board/BlockSprite.h"
#include "game/board/GameLayer.h"
#include "game/dialogs/ClearLayer.h"
#include "game/menus/SelectionLayer.h"
#include "game/menus/SettingLayer.h"
#include "game/menus/TargetLayer.h"
#include "game/save/PrivateUserDefault.h"
#include "game/scene/GameScene.h"
#include "game/scene/KeyboardRouter.h"
#include "game/scene/TutorialLayer.h"
#include "tests/game/support/GameHarness.h"

namespace {

using engine::KeyCode;

// Enough for a dialog's drop-in or slide-out, and for a covered switch.
constexpr float kDialogSeconds = 0.6f;
constexpr float kSwitchSeconds = 1.1f;
// Colour keys are pressed on this stage straight after openBoard, '1' to '5' among them, so it
// needs five colour buttons and must open without the guide.
constexpr int kPlainStage = 20;

// The language matters because letters follow the colour names of the running language, while
// digits stand for the button's position: 'r' presses 1 in "en" and nothing in "ja", but '3'
// presses 3 in both.
struct LetterCase {
    const char* language;
    char key;
    int colour;  // 0: the key presses nothing
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the struct's namespace;
// without it a failure would show the parameter as raw bytes.
void PrintTo(const LetterCase& c, std::ostream* out) { *out << c.language << " '" << c.key << "'"; }

class ColourKeyTest : public ::testing::TestWithParam<LetterCase> {};

// The top-left block takes the colour of the button the key pressed.
TEST_P(ColourKeyTest, PressesTheColourButtonItStandsFor) {
    const LetterCase& c = GetParam();
    GameHarness game({.language = c.language});
    ASSERT_TRUE(game.launch());
    GameLayer* board = game.openBoard(kPlainStage);
    ASSERT_NE(board, nullptr);
    // Read before the key goes in, because a refused key has to leave this very colour behind.
    const int before = board->getBlocks()[0]->getBlockColor();
    game.pressKey(c.key);
    // The turn count tells a pressed button from an ignored key, and the block tells which button
    // it was. For "en" 'b' the test expects turn 1 and colour 4; for "ja" 'a' it expects turn 0
    // and the old colour.
    EXPECT_EQ(game.hub()->getTurn(), c.colour ? 1 : 0);
    EXPECT_EQ(board->getBlocks()[0]->getBlockColor(), c.colour ? c.colour : before);
}

// The name generator joins language and key, as in "en_1" or "ja_o". GoogleTest needs unique names
// made of letters, digits and underscores, so a repeated pair or a punctuation key would not do
// here.
INSTANTIATE_TEST_SUITE_P(
    Keys, ColourKeyTest,
    ::testing::Values(LetterCase{"en", '1', 1}, LetterCase{"en", '2', 2}, LetterCase{"en", '3', 3},
                      LetterCase{"en", '4', 4}, LetterCase{"en", '5', 5}, LetterCase{"en", 'r', 1},
                      LetterCase{"en", 'o', 2}, LetterCase{"en", 'g', 3}, LetterCase{"en", 'b', 4},
                      LetterCase{"en", 'p', 5}, LetterCase{"en", '6', 0}, LetterCase{"en", 'x', 0},
                      LetterCase{"ja", '3', 3},
                      // aka/ao and midori/murasaki share their first letters; only orenji is alone.
                      LetterCase{"ja", 'o', 2}, LetterCase{"ja", 'a', 0}, LetterCase{"ja", 'm', 0},
                      LetterCase{"ja", 'r', 0}),
    [](const auto& info) { return std::string(info.param.language) + "_" + std::string(1, info.param.key); });

// GoogleTest builds a new fixture for each test, so no test inherits another's open dialogs or
// scroll position. SetUp launches at once; a test that must change the save or write a stage
// before launch makes its own GameHarness instead.
class KeyboardFlowTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(game.launch()); }
    GameScene* hub() { return game.hub(); }
    // Needs the stage map to exist, and the cast is unchecked: the node under this tag has to be a
    // ScrollView.
    engine::ScrollView* mapView() {
        return static_cast<engine::ScrollView*>(
            hub()->getSelectionLayer()->getChildByTag(SelectionLayer::kTagScrollView));
    }

    GameHarness game;
};

TEST_F(KeyboardFlowTest, EscapeOpensTheSettingsAndClosesDialogsLikeATapOutside) {
    game.pressKey(KeyCode::ESCAPE);
    game.advance(kDialogSeconds);
    ASSERT_NE(hub()->getSettingLayer(), nullptr);
    EXPECT_TRUE(hub()->getSettingLayer()->isMapFace());
    game.pressKey(KeyCode::ESCAPE);
    game.advance(kDialogSeconds);
    EXPECT_EQ(hub()->getSettingLayer(), nullptr);

    game.tap(hub()->getSelectionLayer()->getPin(1));
    game.advance(kDialogSeconds);
    ASSERT_NE(hub()->getTargetLayer(), nullptr);
    game.pressKey(KeyCode::ESCAPE);
    // Waits for a whole switch, not just the slide-out, so that a board would have had time to
    // appear if Esc had started the stage.
    game.advance(kSwitchSeconds);
    EXPECT_EQ(hub()->getTargetLayer(), nullptr);
    EXPECT_EQ(hub()->getSettingLayer(), nullptr) << "one Esc, one step";
    EXPECT_EQ(hub()->getGameLayer(), nullptr) << "closing is not playing";
}

// A held key sends repeats after its first press; they press nothing. A colour key pressed
// again would spend a turn, and Esc again would close the popup it has just opened. A held
// arrow goes on scrolling the map.
TEST_F(KeyboardFlowTest, AHeldKeyPressesItsButtonOnce) {
    // Goes straight to the dispatcher with the repeat flag set, because pressKey stands for a
    // fresh press. No frames run between the repeats.
    const auto holdFor = [](KeyCode key, int repeats) {
        for (int i = 0; i < repeats; ++i) engine::Director::getInstance()->getEventDispatcher()->dispatchKey(key, true);
    };
    engine::ScrollView* view = mapView();
    // Starts from the bottom of the map, where the offset is at its maximum, so the distance below
    // that maximum measures how far the map has scrolled up.
    game.pressKey(KeyCode::HOME);
    game.advance(0.3f);
    game.pressKey(KeyCode::UP);
    const float onePress = view->maxContainerOffset().y - view->getContentOffset().y;
    ASSERT_GT(onePress, 0);
    holdFor(KeyCode::UP, 3);
    // One press and three repeats make four equal steps; the tolerance covers float rounding.
    EXPECT_NEAR(view->maxContainerOffset().y - view->getContentOffset().y, 4 * onePress, 0.01f);

    game.pressKey(KeyCode::ESCAPE);
    // Repeats arrive both while the popup is still dropping in and after it has settled, since
    // either moment could close it. The fresh Esc afterwards does close it, which shows that the
    // repeats were ignored and not the key itself.
    holdFor(KeyCode::ESCAPE, 5);
    game.advance(kDialogSeconds);
    holdFor(KeyCode::ESCAPE, 5);
    EXPECT_NE(hub()->getSettingLayer(), nullptr) << "still open after the repeats";
    game.pressKey(KeyCode::ESCAPE);
    game.advance(kDialogSeconds);
    ASSERT_EQ(hub()->getSettingLayer(), nullptr);

    ASSERT_NE(game.openBoard(kPlainStage), nullptr);
    game.pressKey('2');
    // With the first press this makes 17 key events in two bursts, and they may cost one turn in
    // total.
    holdFor(engine::keyForCharacter('2'), 8);
    game.advance(kDialogSeconds);
    holdFor(engine::keyForCharacter('2'), 8);
    EXPECT_EQ(hub()->getTurn(), 1);
}

// The opened stage is one past the best, up to the last: 3 opens 4, but 100 stays at 100.
struct NewestStageCase {
    int bestStage;
    int opened;
};
void PrintTo(const NewestStageCase& c, std::ostream* out) { *out << "best stage " << c.bestStage; }

class KeyboardMapTest : public ::testing::TestWithParam<NewestStageCase> {};

// With every stage cleared, the newest open stage is the last one.
TEST_P(KeyboardMapTest, EnterOpensTheNewestStageAndPressesPlay) {
    const NewestStageCase& c = GetParam();
    GameHarness game;
    // Set before launch, so that the map comes up with these stages already cleared.
    PrivateUserDefault::setBestStage(c.bestStage);
    ASSERT_TRUE(game.launch());
    game.pressKey(KeyCode::ENTER);
    game.advance(kDialogSeconds);
    ASSERT_NE(game.hub()->getTargetLayer(), nullptr);
    EXPECT_EQ(PrivateUserDefault::getCurrentStage(), c.opened);
    game.pressKey(KeyCode::SPACE);
    game.advance(kSwitchSeconds);
    EXPECT_EQ(game.hub()->getTargetLayer(), nullptr);
    ASSERT_NE(game.hub()->getGameLayer(), nullptr);
    EXPECT_EQ(game.hub()->getGameMode(), kGameModePlaying);
}

INSTANTIATE_TEST_SUITE_P(BestStages, KeyboardMapTest,
                         ::testing::Values(NewestStageCase{3, 4}, NewestStageCase{100, 100}),
                         [](const auto& info) { return "Best" + std::to_string(info.param.bestStage); });

// During a stage Esc pauses: the colour keys are dead, as the buttons are, until Enter resumes.
TEST_F(KeyboardFlowTest, PauseDuringAStageHoldsTheColourKeysUntilResumed) {
    ASSERT_NE(game.openBoard(kPlainStage), nullptr);
    game.pressKey(KeyCode::ESCAPE);
    game.advance(kDialogSeconds);
    ASSERT_NE(hub()->getSettingLayer(), nullptr);
    EXPECT_FALSE(hub()->getSettingLayer()->isMapFace());
    // The same key is tried under the popup and after resuming; the second press spending a turn
    // proves that the popup held back the first.
    game.pressKey('1');
    EXPECT_EQ(hub()->getTurn(), 0);
    game.pressKey(KeyCode::ENTER);
    game.advance(kDialogSeconds);
    EXPECT_EQ(hub()->getSettingLayer(), nullptr);
    game.pressKey('1');
    EXPECT_EQ(hub()->getTurn(), 1);
}

// The help overlay takes Enter only once it takes taps; then only the guided colour works.
TEST_F(KeyboardFlowTest, TheGuideLetsOnlyTheGuidedKeyThrough) {
    // On a fresh save the first Enter opens the target dialog and the second presses Play, which
    // leads to the stage with the guide.
    game.pressKey(KeyCode::ENTER);
    game.advance(kDialogSeconds);
    game.pressKey(KeyCode::ENTER);
    game.advance(kSwitchSeconds);
    ASSERT_NE(hub()->getTutorialLayer(), nullptr);
    game.pressKey(KeyCode::ENTER);
    game.advance(kDialogSeconds);
    EXPECT_NE(hub()->getTutorialLayer(), nullptr) << "still locked";
    // The dialog wait above has already used up part of the delay, so after this full delay the
    // overlay is certain to take input.
    game.advance(TutorialLayer::kTouchDelay);
    game.pressKey(KeyCode::ENTER);
    game.advance(kDialogSeconds + 0.5f);
    EXPECT_EQ(hub()->getTutorialLayer(), nullptr);

    // '3' and 'g' are left out because both stand for green, the guided colour.
    for (char other : {'1', '2', '4', '5', 'r', 'b'}) game.pressKey(other);
    game.pressKey(KeyCode::ESCAPE);
    game.advance(kDialogSeconds);
    EXPECT_EQ(hub()->getTurn(), 0);
    EXPECT_EQ(hub()->getSettingLayer(), nullptr) << "the header is locked during the guide";
    game.pressKey('g');
    EXPECT_EQ(hub()->getTurn(), 1);
    // '3' presses the same button as 'g', so its refusal comes from the guide being between steps
    // and not from a wrong colour.
    game.pressKey('3');
    EXPECT_EQ(hub()->getTurn(), 1) << "no button is pressable until the next step shows";
}

// Enter presses Next only once the result dialog has shown its buttons.
TEST(KeyboardResultTest, EnterPressesNextOnceItShows) {
    GameHarness game;
    // Pressing 2 turns the top-left 1 into 2 and leaves one colour, so the stage is cleared in a
    // single turn, within its par of 1, and the result offers Next.
    game.writeStage(7, {{1, 2}, {2, 2}}, 1);
    ASSERT_TRUE(game.launch());
    ASSERT_NE(game.openBoard(7), nullptr);
    game.pressKey('2');
    game.advance(kDialogSeconds);
    ASSERT_NE(game.hub()->getClearLayer(), nullptr);
    // This early Enter must be dropped, not remembered: the dialog has to be still there after the
    // wait.
    game.pressKey(KeyCode::ENTER);
    game.advance(kDialogSeconds);
    EXPECT_NE(game.hub()->getClearLayer(), nullptr) << "the buttons are not up yet";
    game.advance(3);
    game.pressKey(KeyCode::ENTER);
    game.advance(kSwitchSeconds);
    EXPECT_EQ(game.hub()->getClearLayer(), nullptr);
    EXPECT_EQ(PrivateUserDefault::getCurrentStage(), 8);
    EXPECT_EQ(game.hub()->getGameLayer(), nullptr) << "back on the map";
}

// The offset runs against the view: its maximum shows the bottom of the map and its minimum the
// top, so scrolling up lowers the value. Home and End get a short wait before the check, while
// arrows and pages are checked at once.
TEST_F(KeyboardFlowTest, ArrowsPagesHomeAndEndScrollTheMapWhenNoDialogIsOpen) {
    engine::ScrollView* view = mapView();
    game.pressKey(KeyCode::HOME);
    game.advance(0.3f);
    EXPECT_FLOAT_EQ(view->getContentOffset().y, view->maxContainerOffset().y) << "stage 1 at the bottom";
    game.pressKey(KeyCode::UP);
    const float afterUp = view->getContentOffset().y;
    EXPECT_LT(afterUp, view->maxContainerOffset().y) << "up shows what lies above";
    game.pressKey(KeyCode::PAGE_UP);
    EXPECT_LT(view->getContentOffset().y, afterUp - (afterUp - view->maxContainerOffset().y));
    game.pressKey(KeyCode::PAGE_DOWN);
    game.pressKey(KeyCode::DOWN);
    // The two presses down bring the map back to where Home left it, with a tolerance for rounding
    // in the summed steps.
    EXPECT_NEAR(view->getContentOffset().y, view->maxContainerOffset().y, 0.01f);
    game.pressKey(KeyCode::END);
    game.advance(0.3f);
    EXPECT_FLOAT_EQ(view->getContentOffset().y, view->minContainerOffset().y) << "stage 100 at the top";

    game.pressKey(KeyCode::ESCAPE);
    game.advance(kDialogSeconds);
    ASSERT_NE(hub()->getSettingLayer(), nullptr);
    // End has left the map at the opposite extreme, so if Home got past the popup the offset would
    // visibly change.
    game.pressKey(KeyCode::HOME);
    game.advance(0.3f);
    EXPECT_FLOAT_EQ(view->getContentOffset().y, view->minContainerOffset().y) << "a dialog holds the map";
}

}  // namespace
