/*
 * Launches the game headless and checks the hub scene around the board: its header, the covered
 * switch between map and board, the dialogs with their dimmer, and the result header. The tests
 * write lives and stages to the save first, then launch, drive the hub by taps or direct calls,
 * and step time by hand to look at nodes in the middle of an animation. Nodes are found by tag,
 * type or sprite frame name, so those are part of what the tests depend on.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/RecordingAudioBackend.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"
#include "game/board/BlockSprite.h"
#include "game/board/GameLayer.h"
#include "game/menus/SettingLayer.h"
#include "game/menus/TargetLayer.h"
#include "game/save/PrivateUserDefault.h"
#include "game/scene/GameScene.h"
#include "tests/game/support/GameHarness.h"

namespace {
// Window size in points; the layout checks below are worked out from these two edges.
constexpr float W = 320, H = 568;

// Keeps only direct children of the hub, so a sprite with the same frame inside a dialog or the
// board is not counted. Callers index the result from left to right.
std::vector<engine::Node*> hearts(GameHarness& game, const std::string& frame) {
    return game.findAll([&](const engine::Node* node) {
        auto* sprite = dynamic_cast<const engine::Sprite*>(node);
        return sprite && node->getParent() == game.hub() && sprite->getSpriteFrameName() == frame;
    });
}

// The cast is unchecked, so the tag has to belong to a label that sits directly under the hub.
const engine::Label* label(GameHarness& game, int tag) {
    return static_cast<const engine::Label*>(game.hubChild({tag}));
}
}  // namespace

struct HeaderCase {
    std::string language;
    int lives;
    int secondsIntoPeriod;  // the stored period start is this long ago; -1: none stored
    std::string caption;
    std::string clock;
};
// GoogleTest finds this overload by its name and uses it to print the case in a failure message.
void PrintTo(const HeaderCase& c, std::ostream* out) { *out << c.language << " with " << c.lives << " lives"; }

class Header : public testing::TestWithParam<HeaderCase> {};

TEST_P(Header, ShowsLivesHeartsAndTheClockInTheDeviceLanguage) {
    const HeaderCase& c = GetParam();
    GameHarness game({.language = c.language});
    PrivateUserDefault::setLife(c.lives);
    // Stored before launch, because the header is checked straight afterwards with no time
    // advanced. The clock counts down a period of 600 seconds: 75 seconds in leaves 525, shown as
    // 08:45, and 591 seconds in leaves 9, shown as 00:09.
    if (c.secondsIntoPeriod >= 0) PrivateUserDefault::setLifeTime(static_cast<int>(game.now() - c.secondsIntoPeriod));
    ASSERT_TRUE(game.launch());
    GameScene* hub = game.hub();

    const engine::Rect frame = game.hubChild({GameScene::kTagHeaderFrame})->getBoundingBox();
    EXPECT_FLOAT_EQ(frame.getMidX(), W / 2);
    EXPECT_FLOAT_EQ(frame.getMaxY(), H);
    EXPECT_FLOAT_EQ(hub->getMaxViewY(), frame.getMinY());
    const engine::Rect plate = game.hubChild({GameScene::kTagLifePlate})->getBoundingBox();
    EXPECT_EQ(plate.origin.x, 0);
    EXPECT_FLOAT_EQ(plate.getMaxY(), H);
    EXPECT_EQ(hub->getLifeLabel()->getString(), std::to_string(c.lives));
    EXPECT_EQ(hub->getLifeLabel()->getPosition(), engine::Vec2(plate.size.width / 2, H - plate.size.height / 3));
    const engine::Rect settings =
        game.hubChild({GameScene::kTagHeaderMenu})->getChildren().front()->getWorldBoundingBox();
    EXPECT_FLOAT_EQ(settings.getMaxX(), W);
    EXPECT_FLOAT_EQ(settings.getMaxY(), H);

    // Five empty hearts evenly between the life plate and the settings button, full ones on top.
    const auto empty = hearts(game, "select_life_off.png");
    const auto full = hearts(game, "select_life_on.png");
    ASSERT_EQ(empty.size(), 5u);
    ASSERT_EQ(full.size(), 5u);
    // The gap is cut into five equal slots and heart i stands in the middle of slot i, so the
    // first is half a slot from the plate and the last half a slot from the button.
    const float spacing = (settings.getMinX() - plate.getMaxX()) / 5;
    // With all five lives no clock is shown and the hearts sit in the middle of the frame.
    // Otherwise they are placed from the window's top edge, which leaves room for the clock line.
    const float heartY = c.lives == 5 ? frame.getMidY() : H - 0.75f * empty[0]->getContentSize().height;
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(empty[i]->getPositionX(), plate.getMaxX() + (i + 1) * spacing - spacing / 2, 1e-3) << i;
        EXPECT_FLOAT_EQ(empty[i]->getPositionY(), heartY) << i;
        EXPECT_EQ(full[i]->getPosition(), empty[i]->getPosition()) << i;
        // A lost life keeps its full heart in place but transparent: with 3 lives, hearts 0 to 2
        // are opaque and 3 and 4 let the empty ones show through.
        EXPECT_EQ(full[i]->getOpacity(), i < c.lives ? 255 : 0) << i;
        // Siblings of equal z-order are drawn in order of arrival, so each full heart must arrive
        // after the last empty one to cover it.
        EXPECT_GT(full[i]->getOrderOfArrival(), empty[4]->getOrderOfArrival());
    }

    // The clock and its caption under the hearts, only while lives are missing.
    const engine::Label* caption = label(game, GameScene::kTagClockCaption);
    const engine::Label* clock = hub->getCountTimingLabel();
    // Both texts are set even with five lives, when the labels are hidden and the clock reads
    // 00:00.
    EXPECT_EQ(caption->getString(), c.caption);
    EXPECT_EQ(clock->getString(), c.clock);
    EXPECT_EQ(caption->isVisible(), c.lives < 5);
    EXPECT_EQ(clock->isVisible(), c.lives < 5);
    EXPECT_EQ(caption->getColor(), engine::Color3B::GRAY);
    EXPECT_FLOAT_EQ(caption->getPositionY(), hub->getMaxViewY() + caption->getContentSize().height / 2 + 1);
    EXPECT_FLOAT_EQ(clock->getPositionY(), caption->getPositionY());
    // Measured on a sample text, so the expected position does not shift with the digits the clock
    // happens to show.
    const float clockWidth = engine::Label::createWithSystemFont("10:10", "Arial", 12)->getContentSize().width;
    // In Japanese the caption comes first and the clock follows it. Moving the caption left by
    // half the clock's width centres the pair in the window.
    if (c.language == "ja") {
        EXPECT_FLOAT_EQ(caption->getPositionX(), W / 2 - clockWidth / 2);
        EXPECT_EQ(clock->getAnchorPoint(), engine::Vec2(0, 0.5f));
        EXPECT_FLOAT_EQ(clock->getPositionX(), caption->getBoundingBox().getMaxX());
    } else {
        // Here the order is reversed, as in "08:45 UNTIL YOUR NEXT LIFE", so the caption moves
        // right and the clock ends where it begins. The caption's leading space separates the two.
        EXPECT_FLOAT_EQ(caption->getPositionX(), W / 2 + clockWidth / 2);
        EXPECT_EQ(clock->getAnchorPoint(), engine::Vec2(1, 0.5f));
        EXPECT_FLOAT_EQ(clock->getPositionX(), caption->getBoundingBox().getMinX());
    }
    for (int tag : {GameScene::kTagTarget, GameScene::kTagTurnPlate, GameScene::kTagTurnLabel}) {
        EXPECT_FALSE(game.hubChild({tag})->isVisible()) << tag;
    }
    // The result header waits just above the window.
    EXPECT_FLOAT_EQ(game.hubChild({GameScene::kTagResultHeader})->getBoundingBox().getMinY(), H);
}

INSTANTIATE_TEST_SUITE_P(LanguagesAndLives, Header,
                         testing::Values(HeaderCase{"en", 5, -1, " UNTIL YOUR NEXT LIFE", "00:00"},
                                         HeaderCase{"en", 3, 75, " UNTIL YOUR NEXT LIFE", "08:45"},
                                         HeaderCase{"ja", 5, -1, "次のライフ回復まで ", "00:00"},
                                         HeaderCase{"ja", 0, 591, "次のライフ回復まで ", "00:09"}),
                         [](const testing::TestParamInfo<HeaderCase>& info) {
                             // GoogleTest needs unique names within a suite, so a new case must
                             // differ from the others in language or lives.
                             return info.param.language + "_" + std::to_string(info.param.lives) + "_lives";
                         });

// The board appears exactly when the cover is opaque (0.5 s after the call) and the cover is
// clear again 1.0 s after it.
TEST(CoveredSwitch, BoardIsBuiltWhileTheCoverIsOpaque) {
    GameHarness game;
    game.writeStage(7, {{1, 2}, {2, 1}}, 2);
    ASSERT_TRUE(game.launch());
    // The call below takes two flags and no stage number, so the stage to open is set in the save
    // first.
    PrivateUserDefault::setCurrentStage(7);
    game.hub()->showBackOfGameLayer(true, false);
    const engine::Node* cover = game.hubChild({GameScene::kTagCover});
    int frames = 0;
    // Goes one frame at a time to catch the very frame in which the board appears; the limit of
    // 120 ends the loop if it never does.
    while (!game.hub()->getGameLayer() && frames < 120) {
        game.advance(engine::HeadlessRunner::FRAME);
        ++frames;
    }
    // 30 frames make the 0.5 s. The next 29 bring the count to 59, with the cover still faintly
    // visible, and frame 60 must clear it.
    EXPECT_EQ(frames, 30);
    EXPECT_EQ(cover->getOpacity(), 255);
    game.advance(29 * engine::HeadlessRunner::FRAME);
    EXPECT_GT(cover->getOpacity(), 0);
    game.advance(engine::HeadlessRunner::FRAME);
    EXPECT_EQ(cover->getOpacity(), 0);
}

// Stage face while a board is open: turn plate and counter, the target best + 2, no hearts or
// clock; back on the map the hearts and the clock return and the counter reads 0 again.
TEST(HeaderFaces, SwitchWithTheBoard) {
    for (const std::string language : {"en", "ja"}) {
        GameHarness game({.language = language});
        game.writeStage(7, {{1, 2, 2}, {2, 2, 1}, {2, 1, 1}}, 3);
        // One life is missing and its period starts now, so the map has a running clock that can
        // be seen to go and come back.
        PrivateUserDefault::setLife(4);
        PrivateUserDefault::setLifeTime(static_cast<int>(game.now()));
        ASSERT_TRUE(game.launch());
        GameScene* hub = game.hub();
        ASSERT_NE(game.openBoard(7), nullptr);
        EXPECT_EQ(label(game, GameScene::kTagTarget)->getString(),
                  language == "ja" ? "目標 5 ターン" : "Aim to 5 turn");
        for (int tag : {GameScene::kTagTarget, GameScene::kTagTurnPlate, GameScene::kTagTurnLabel}) {
            EXPECT_TRUE(game.hubChild({tag})->isVisible()) << tag;
        }
        // The two rows are hidden in different ways: full hearts by opacity, which also tells kept
        // lives from lost ones, and empty hearts by visibility.
        for (auto* heart : hearts(game, "select_life_on.png")) EXPECT_EQ(heart->getOpacity(), 0);
        for (auto* heart : hearts(game, "select_life_off.png")) EXPECT_FALSE(heart->isVisible());
        EXPECT_FALSE(hub->getCountTimingLabel()->isVisible());
        EXPECT_FALSE(game.hubChild({GameScene::kTagClockCaption})->isVisible());

        // Raises the counter to 1, so that the 0 read back on the map proves a reset.
        game.tap(game.hubChild({GameScene::kTagGame, GameLayer::kTagButtonMenu, GameLayer::kTagFirstButton + 1}));
        EXPECT_EQ(hub->getTurnLabel()->getString(), "1");

        // The first flag asks for a board after the switch and the second for a retry: here both
        // are false, which leads back to the map.
        hub->showBackOfGameLayer(false, false);
        game.advance(1.0f);
        EXPECT_EQ(hub->getGameLayer(), nullptr);
        EXPECT_EQ(hub->getGameMode(), kGameModeSelection);
        EXPECT_EQ(hub->getTurn(), 0);
        EXPECT_EQ(hub->getTurnLabel()->getString(), "0");
        for (int tag : {GameScene::kTagTarget, GameScene::kTagTurnPlate, GameScene::kTagTurnLabel}) {
            EXPECT_FALSE(game.hubChild({tag})->isVisible()) << tag;
        }
        const auto full = hearts(game, "select_life_on.png");
        for (int i = 0; i < 5; ++i) EXPECT_EQ(full[i]->getOpacity(), i < 4 ? 255 : 0) << i;
        for (auto* heart : hearts(game, "select_life_off.png")) EXPECT_TRUE(heart->isVisible());
        EXPECT_TRUE(hub->getCountTimingLabel()->isVisible());
    }
}

// Retry closes the board and builds a new one of the same stage behind the cover.
TEST(CoveredSwitch, RetryBuildsAFreshBoard) {
    GameHarness game;
    game.writeStage(7, {{1, 2, 2}, {2, 2, 1}, {2, 1, 1}}, 3);
    ASSERT_TRUE(game.launch());
    GameLayer* first = game.openBoard(7);
    ASSERT_NE(first, nullptr);
    game.tap(game.hubChild({GameScene::kTagGame, GameLayer::kTagButtonMenu, GameLayer::kTagFirstButton + 1}));
    ASSERT_EQ(game.hub()->getTurn(), 1);
    game.hub()->showBackOfGameLayer(true, true);
    game.advance(1.0f);
    GameLayer* second = game.hub()->getGameLayer();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(game.findByType("GameLayer").size(), 1u);
    // Block 1 is the corner's right neighbour and has colour 2, so the tap above took it into the
    // region of the first board. Unchecked here, it shows that nothing was carried over.
    EXPECT_EQ(second->getBlocks()[1]->getIsChecked(), false);  // the new board starts afresh
    EXPECT_EQ(game.hub()->getTurnLabel()->getString(), "0");
    EXPECT_EQ(game.hub()->getGameMode(), kGameModePlaying);
    EXPECT_TRUE(game.hubChild({GameScene::kTagTurnPlate})->isVisible());
}

// A dialog drops in to rest at y = -1 behind the dimmer, with the header's button off; a
// second opening of the same kind changes nothing.
TEST(Dialogs, OpenOnceAndComeToRestBelowTheTop) {
    GameHarness game;
    ASSERT_TRUE(game.launch());
    GameScene* hub = game.hub();
    hub->showTargetLayer(1);
    ASSERT_NE(hub->getTargetLayer(), nullptr);
    // Read before any time passes: the dialog starts a full window height up and has come down by
    // 0.6 s.
    EXPECT_EQ(hub->getTargetLayer()->getPositionY(), H);
    game.advance(0.6f);
    hub->showTargetLayer(1);
    EXPECT_EQ(game.findByType("TargetLayer").size(), 1u);
    EXPECT_EQ(hub->getTargetLayer()->getPosition(), engine::Vec2(0, -1));
    EXPECT_EQ(game.hubChild({GameScene::kTagDimmer})->getOpacity(), 130);
    EXPECT_FALSE(static_cast<engine::Menu*>(game.hubChild({GameScene::kTagHeaderMenu}))->isEnabled());

    // The settings button does nothing, silently, while the target dialog is open.
    game.audio().clear();
    // Called directly, because the disabled header menu would not pass a tap on to the handler.
    hub->settingTapped();
    EXPECT_EQ(hub->getSettingLayer(), nullptr);
    EXPECT_TRUE(game.audio().playedEffects().empty());
}

TEST(Dialogs, SettingsButtonOpensOnePopupAndSoundsEachTap) {
    GameHarness game;
    ASSERT_TRUE(game.launch());
    game.advance(0.1f);
    game.audio().clear();
    game.tap(game.hubChild({GameScene::kTagHeaderMenu})->getChildren().front());
    ASSERT_NE(game.hub()->getSettingLayer(), nullptr);
    // A second press while the popup is open still sounds, unlike one under the target dialog, but
    // adds no second popup.
    game.hub()->settingTapped();
    EXPECT_EQ(game.findByType("SettingLayer").size(), 1u);
    EXPECT_EQ(game.audio().playedEffects(), (std::vector<std::string>{"main_se_btn.mp3", "main_se_btn.mp3"}));
}

// The dim fades out over 0.25 s from the moment a dialog starts to close, while it slides
// away; a dialog waiting to follow (the give-up dialog after the popup's restart) keeps it.
TEST(Dialogs, TheDimClearsAsTheDialogStartsToClose) {
    GameHarness game;
    game.writeStage(8, {{1, 1, 2}, {1, 2, 3}, {4, 5, 1}}, 4);
    ASSERT_TRUE(game.launch());
    GameScene* hub = game.hub();
    const engine::Node* dimmer = game.hubChild({GameScene::kTagDimmer});
    hub->showTargetLayer(1);
    game.advance(0.6f);
    hub->getTargetLayer()->closeTarget();
    game.advance(0.1f);
    EXPECT_NE(hub->getTargetLayer(), nullptr);  // still sliding away
    EXPECT_LT(dimmer->getOpacity(), 130);
    // Brings the time since closing to 0.26 s, just past the end of the fade.
    game.advance(0.16f);
    EXPECT_EQ(dimmer->getOpacity(), 0);

    GameLayer* board = game.openBoard(8);
    ASSERT_NE(board, nullptr);
    game.tap(game.hubChild({GameScene::kTagGame, GameLayer::kTagButtonMenu, GameLayer::kTagFirstButton + 1}));
    hub->settingTapped();
    game.advance(0.6f);
    ASSERT_NE(hub->getSettingLayer(), nullptr);
    hub->getSettingLayer()->restartTapped();
    // Looks at each frame for a whole second, since a short dip of the dim between the two dialogs
    // would not show in a check at the end.
    for (int frame = 0; frame < 60; ++frame) {
        game.advance(1.0f / 60);
        ASSERT_EQ(dimmer->getOpacity(), 130) << "frame " << frame;
    }
    EXPECT_EQ(hub->getSettingLayer(), nullptr);
    EXPECT_NE(hub->getNotifyLayer(), nullptr);
}

TEST(ResultHeader, SlidesInAndOutByItsHeight) {
    GameHarness game;
    ASSERT_TRUE(game.launch());
    engine::Node* header = game.hubChild({GameScene::kTagResultHeader});
    const float start = header->getPositionY();
    const float height = header->getBoundingBox().size.height;
    game.hub()->showHeader();
    // The slide has not begun after 0.15 s but is complete at 0.45 s, so showing starts with a
    // pause. Hiding is already finished 0.3 s after its call.
    game.advance(0.15f);
    EXPECT_FLOAT_EQ(header->getPositionY(), start);
    game.advance(0.3f);
    EXPECT_FLOAT_EQ(header->getPositionY(), start - height);
    // The header waited with its lower edge at the window's top, so moving down by its own height
    // brings its upper edge there.
    EXPECT_FLOAT_EQ(header->getBoundingBox().getMaxY(), H);
    game.hub()->hideHeader();
    game.advance(0.3f);
    EXPECT_FLOAT_EQ(header->getPositionY(), start);
}
