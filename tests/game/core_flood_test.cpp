#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/RecordingAudioBackend.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItem.h"
#include "game/board/BlockSprite.h"
#include "game/board/GameLayer.h"
#include "game/dialogs/ClearLayer.h"
#include "game/save/PrivateUserDefault.h"
#include "game/scene/GameScene.h"
#include "tests/game/support/GameHarness.h"

namespace {
using Rows = std::vector<std::vector<int>>;

const Rows kThreeByThree = {{1, 2, 2}, {2, 2, 1}, {2, 1, 1}};
const Rows kFiveByFive = {{1, 2, 2, 2, 2}, {3, 3, 3, 3, 2}, {2, 2, 2, 2, 2}, {3, 3, 3, 3, 3}, {3, 3, 3, 3, 3}};
// Inert cells at (0, 1) and (2, 0).
const Rows kWithInertCells = {{1, 0, 2}, {1, 2, 2}, {0, 2, 1}};

// '#' for a block of the region, '.' for the others, row by row.
std::string region(const GameLayer* board) {
    std::string marks;
    for (const BlockSprite* block : board->getBlocks()) marks += block->getIsChecked() ? '#' : '.';
    return marks;
}

std::string colours(const GameLayer* board) {
    std::string digits;
    for (const BlockSprite* block : board->getBlocks()) digits += std::to_string(block->getBlockColor());
    return digits;
}

// Opens a fixture board, then taps colour buttons with real touches.
class FloodGame {
public:
    FloodGame(int stage, const Rows& rows, int best = 2) {
        _game.writeStage(stage, rows, best);
        EXPECT_TRUE(_game.launch());
        _board = _game.openBoard(stage);
        EXPECT_NE(_board, nullptr);
        _game.audio().clear();
    }
    void tapColour(int colour) {
        _game.tap(
            _game.hubChild({GameScene::kTagGame, GameLayer::kTagButtonMenu, GameLayer::kTagFirstButton + colour - 1}));
    }
    GameHarness& game() { return _game; }
    GameLayer* board() const { return _board; }
    int turn() { return _game.hub()->getTurn(); }
    std::string turnLabel() { return _game.hub()->getTurnLabel()->getString(); }

private:
    GameHarness _game;
    GameLayer* _board = nullptr;
};

struct Step {
    int colour;
    std::string region;   // after the tap
    std::string colours;  // after the tap; "" = not checked
    bool clear;
};

struct FloodCase {
    std::string name;
    int stage;
    Rows rows;
    std::vector<Step> steps;
};
void PrintTo(const FloodCase& c, std::ostream* out) { *out << c.name; }

const FloodCase kFloodCases[] = {
    {"ThreeByThreeInTwo",
     7,
     kThreeByThree,
     {{2, "#####.#..", "222221211", false}, {1, "#########", "111111111", true}}},
    // The orange block at the start of the third row is four steps leftwards: three passes miss it.
    {"FiveByFiveInThree",
     7,
     kFiveByFive,
     {{2, "#####....#.####..........", "2222233332222223333333333", false},
      {3, "##########.##############", "3333333333233333333333333", false},
      {2, "#########################", "2222222222222222222222222", true}}},
    // Stage 39 runs a fourth pass, which reaches that block in the first tap.
    {"FiveByFiveOnStage39InTwo",
     39,
     kFiveByFive,
     {{2, "#####....######..........", "2222233332222223333333333", false},
      {3, "#########################", "3333333333333333333333333", true}}},
    // Inert cells never join and never keep the board from being clear.
    {"InertCells", 7, kWithInertCells, {{2, "#.####.#.", "202222021", false}, {1, "#.####.##", "101111011", true}}},
};
}  // namespace

class Flood : public testing::TestWithParam<FloodCase> {};

TEST_P(Flood, TapsGrowTheRegionUntilTheBoardIsClear) {
    const FloodCase& c = GetParam();
    FloodGame flood(c.stage, c.rows);
    ASSERT_NE(flood.board(), nullptr);
    int turns = 0;
    for (const Step& step : c.steps) {
        flood.tapColour(step.colour);
        ++turns;
        SCOPED_TRACE("tap " + std::to_string(turns));
        EXPECT_EQ(region(flood.board()), step.region);
        EXPECT_EQ(colours(flood.board()), step.colours);
        EXPECT_EQ(flood.board()->isClear(), step.clear);
        EXPECT_EQ(flood.turn(), turns);
        EXPECT_EQ(flood.turnLabel(), std::to_string(turns));
    }
    // The result dialog follows the clearing move half a second later.
    flood.game().advance(0.45f);
    EXPECT_EQ(flood.game().hub()->getClearLayer(), nullptr);
    flood.game().advance(0.1f);
    EXPECT_NE(flood.game().hub()->getClearLayer(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Boards, Flood, testing::ValuesIn(kFloodCases),
                         [](const testing::TestParamInfo<FloodCase>& info) { return info.param.name; });

// A tap counts as a turn whatever it changes; repeating the previous tap's colour sounds a miss.
TEST(Turn, EveryTapCountsAndRepeatsSoundAMiss) {
    FloodGame flood(7, kFiveByFive);
    ASSERT_NE(flood.board(), nullptr);
    const std::string before = region(flood.board());
    flood.tapColour(1);  // the region's own colour on the first turn
    EXPECT_EQ(region(flood.board()), before);
    flood.tapColour(1);
    flood.tapColour(2);
    flood.tapColour(2);
    flood.tapColour(1);
    EXPECT_EQ(flood.turn(), 5);
    EXPECT_EQ(flood.game().audio().playedEffects(),
              (std::vector<std::string>{"main_se_tap.wav", "main_se_miss.mp3", "main_se_tap.wav", "main_se_miss.mp3",
                                        "main_se_tap.wav"}));
}

TEST(Turn, SoundSwitchOffSilencesTheTaps) {
    FloodGame flood(7, kFiveByFive);
    PrivateUserDefault::setSound(false);
    flood.tapColour(2);
    flood.tapColour(2);
    EXPECT_EQ(flood.turn(), 2);
    EXPECT_TRUE(flood.game().audio().playedEffects().empty());
}

// The clearing move judges the stage: taps between it and the dialog do nothing, one dialog
// opens, judged on the turns up to the clearing move, and the board's taps stay off.
TEST(Turn, TapsBeforeTheResultDialogDoNothingAndOneDialogOpens) {
    FloodGame flood(7, kThreeByThree, 2);
    flood.tapColour(2);
    flood.tapColour(1);
    const std::string cleared = colours(flood.board());
    flood.game().advance(0.2f);
    flood.tapColour(3);
    flood.tapColour(3);
    EXPECT_EQ(flood.turn(), 2);
    EXPECT_EQ(colours(flood.board()), cleared);
    flood.game().advance(0.35f);
    ASSERT_NE(flood.game().hub()->getClearLayer(), nullptr);
    flood.game().advance(1.5f);
    EXPECT_EQ(flood.game().findByType("ClearLayer").size(), 1u);

    // The buttons are off now, and even a direct call is ignored while the dialog is open.
    for (int colour = 1; colour <= 5; ++colour) {
        auto* button = static_cast<engine::MenuItem*>(flood.board()
                                                          ->getChildByTag(GameLayer::kTagButtonMenu)
                                                          ->getChildByTag(GameLayer::kTagFirstButton + colour - 1));
        EXPECT_FALSE(button->isEnabled()) << colour;
    }
    const std::string before = colours(flood.board());
    flood.board()->blueTapped();
    EXPECT_EQ(flood.turn(), 2);
    EXPECT_EQ(colours(flood.board()), before);
}

TEST(Turn, ColourButtonsAreSwitchedOneAgainstTheOthers) {
    FloodGame flood(7, kThreeByThree);
    auto enabled = [&] {
        std::string marks;
        for (int colour = 1; colour <= 5; ++colour) {
            marks += static_cast<engine::MenuItem*>(flood.board()
                                                        ->getChildByTag(GameLayer::kTagButtonMenu)
                                                        ->getChildByTag(GameLayer::kTagFirstButton + colour - 1))
                             ->isEnabled()
                         ? '1'
                         : '0';
        }
        return marks;
    };
    const std::vector<std::pair<std::pair<bool, int>, std::string>> cases = {
        {{false, 3}, "11011"}, {{true, 1}, "10000"}, {{false, 0}, "00000"}, {{true, 6}, "00000"},
        {{true, -1}, "00000"}, {{true, 0}, "11111"}, {{true, 5}, "00001"}};
    for (const auto& [call, expected] : cases) {
        flood.board()->setControlButtonEnable(call.first, call.second);
        EXPECT_EQ(enabled(), expected) << call.first << ", " << call.second;
    }
    // A tap on a button that cannot be pressed does nothing.
    flood.tapColour(2);
    EXPECT_EQ(flood.turn(), 0);
}

// A tap just before the dialog opens must not bring a second dialog once the first has gone:
// that one would judge the stage again and spend a second life for one failure.
TEST(Turn, ALateTapDoesNotJudgeTheStageTwice) {
    FloodGame flood(7, {{1, 2, 3}, {2, 3, 4}, {3, 4, 5}}, 1);
    for (int colour : {2, 3, 4}) flood.tapColour(colour);
    flood.tapColour(5);  // clear after 4 turns; with a best of 1 that is a failure
    flood.game().advance(0.4f);
    flood.tapColour(4);
    flood.game().advance(0.15f);
    ASSERT_NE(flood.game().hub()->getClearLayer(), nullptr);
    EXPECT_EQ(PrivateUserDefault::getLife(), 4);
    flood.game().hub()->getClearLayer()->removeFromParent();  // the dialog has closed
    flood.game().advance(1.0f);
    EXPECT_EQ(flood.game().hub()->getClearLayer(), nullptr);
    EXPECT_EQ(PrivateUserDefault::getLife(), 4);
}

namespace {
struct ReplayCase {
    const char* name;
    int storedStars;  // kept for the stage before the play
    int wastedTurns;  // taps of a colour with no block before the clearing one
    int starsShown;   // 0: a failure
    int starsKept;
};
void PrintTo(const ReplayCase& c, std::ostream* out) { *out << c.name; }

class Replay : public testing::TestWithParam<ReplayCase> {};

// A replay of a stage cleared before: the dialog shows this play's stars, the save keeps the
// better of the two, and the best stage stays where it was.
TEST_P(Replay, KeepsTheBetterStarsAndTheBestStage) {
    const ReplayCase& c = GetParam();
    constexpr int kStage = 7, kBestStage = 9;
    FloodGame flood(kStage, {{1, 2}, {2, 2}}, 1);  // the par is one tap of orange
    PrivateUserDefault::setBestStage(kBestStage);
    PrivateUserDefault::setStar(kStage, c.storedStars);
    for (int k = 0; k < c.wastedTurns; ++k) flood.tapColour(k % 2 == 0 ? 3 : 4);
    flood.tapColour(2);
    flood.game().advance(0.6f);
    ASSERT_NE(flood.game().hub()->getClearLayer(), nullptr);
    EXPECT_EQ(flood.game().hub()->getClearLayer()->getStarCount(), c.starsShown);
    EXPECT_EQ(PrivateUserDefault::getStar(kStage), c.starsKept);
    EXPECT_EQ(PrivateUserDefault::getBestStage(), kBestStage);
}

INSTANTIATE_TEST_SUITE_P(Stars, Replay,
                         testing::Values(ReplayCase{"WorseReplayKeepsThree", 3, 2, 1, 3},
                                         ReplayCase{"WorseReplayKeepsTwo", 2, 2, 1, 2},
                                         ReplayCase{"BetterReplayRaisesThem", 1, 0, 3, 3},
                                         ReplayCase{"FailedReplayKeepsThem", 2, 3, 0, 2}),
                         [](const auto& info) { return std::string(info.param.name); });
}  // namespace
