// The flood rule's examples, played through Play: the region after each tap, the starting
// region and the passes of a tap.
#include <gtest/gtest.h>

#include <vector>

#include "game/rules/FloodRule.h"
#include "game/rules/Play.h"

namespace {

constexpr int kRed = 1, kOrange = 2, kGreen = 3, kBlue = 4;
constexpr int kPlainStage = 2;

std::vector<int> membersOf(const Play& play) {
    std::vector<int> members;
    for (int i = 0; i < play.size() * play.size(); ++i) {
        if (play.inRegion(i)) members.push_back(i);
    }
    return members;
}

// Cells 0 .. cellCount - 1 without leftOut (none when it is -1).
std::vector<int> allCellsBut(int cellCount, int leftOut = -1) {
    std::vector<int> cells;
    for (int i = 0; i < cellCount; ++i) {
        if (i != leftOut) cells.push_back(i);
    }
    return cells;
}

Play::Board board(int stage, int size, std::vector<int> colours) { return {stage, size, std::move(colours), 2}; }

const std::vector<int> kSmallBoard = {1, 2, 2,  //
                                      2, 2, 1,  //
                                      2, 1, 1};

const std::vector<int> kLeftwardBoard = {1, 2, 2, 2, 2,  //
                                         3, 3, 3, 3, 2,  //
                                         2, 2, 2, 2, 2,  //
                                         3, 3, 3, 3, 3,  //
                                         3, 3, 3, 3, 3};

struct TapCase {
    const char* name;
    Play::Board board;
    std::vector<int> taps;
    std::vector<std::vector<int>> regionAfterEachTap;
};
void PrintTo(const TapCase& c, std::ostream* out) { *out << c.name; }

class FloodRuleExamples : public testing::TestWithParam<TapCase> {};

TEST_P(FloodRuleExamples, RegionAfterEachTap) {
    const TapCase& c = GetParam();
    Play play = *Play::start(c.board);
    for (std::size_t k = 0; k < c.taps.size(); ++k) {
        play.tap(c.taps[k]);
        EXPECT_EQ(membersOf(play), c.regionAfterEachTap[k]) << "after tap " << k + 1;
        EXPECT_EQ(play.isCleared(), k + 1 == c.taps.size()) << "after tap " << k + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Boards, FloodRuleExamples,
    testing::Values(TapCase{"SmallBoardOrangeThenRed",
                            board(kPlainStage, 3, kSmallBoard),
                            {kOrange, kRed},
                            {{0, 1, 2, 3, 4, 6}, allCellsBut(9)}},
                    // Three passes take four blocks leftwards along the third row; the fifth waits.
                    TapCase{"LeftwardRunNeedsAThirdTap",
                            board(kPlainStage, 5, kLeftwardBoard),
                            {kOrange, kGreen, kOrange},
                            {{0, 1, 2, 3, 4, 9, 11, 12, 13, 14}, allCellsBut(25, 10), allCellsBut(25)}},
                    TapCase{"FourthPassOfStage39ReachesIt",
                            board(39, 5, kLeftwardBoard),
                            {kOrange, kGreen},
                            {{0, 1, 2, 3, 4, 9, 10, 11, 12, 13, 14}, allCellsBut(25)}}),
    [](const auto& info) { return info.param.name; });

// An 8 x 8 board whose tapped colour runs along the top row, down the right edge and back
// leftwards along the third row: the blocks reached leftwards count the passes of the tap.
Play::Board leftwardRun(int stage, int colour) {
    constexpr int kStart = 1, kOther = 5;
    std::vector<int> colours(64, kOther);
    colours[0] = kStart;
    for (int column = 1; column < 8; ++column) colours[column] = colour;
    colours[15] = colour;
    for (int column = 0; column < 8; ++column) colours[16 + column] = colour;
    return board(stage, 8, colours);
}

// The new board's region: the top-left block and three passes of its own colour. Along the
// leftward run of that colour the region stops after four blocks of the third row: two
// passes would stop after three, four passes after five.
TEST(StartingRegion, TakesThreePassesOfTheStartingColour) {
    const std::vector<int> topRowRightEdgeAndFourOfTheThirdRow = {0, 1, 2, 3, 4, 5, 6, 7, 15, 20, 21, 22, 23};
    EXPECT_EQ(membersOf(*Play::start(leftwardRun(kPlainStage, 1))), topRowRightEdgeAndFourOfTheThirdRow);
}

struct PassCase {
    int stage;
    int colour;
    int passes;
};
void PrintTo(const PassCase& c, std::ostream* out) { *out << "stage " << c.stage << ", colour " << c.colour; }

class PassesPerTap : public testing::TestWithParam<PassCase> {};

TEST_P(PassesPerTap, EachPassTakesOneMoreBlockLeftwards) {
    const PassCase& c = GetParam();
    EXPECT_EQ(FloodRule::passesForTap(c.stage, c.colour), c.passes);
    Play play = *Play::start(leftwardRun(c.stage, c.colour));
    EXPECT_EQ(play.passesForTap(c.colour), c.passes);
    play.tap(c.colour);
    int reachedInThirdRow = 0;
    for (int column = 0; column < 8; ++column) reachedInThirdRow += play.inRegion(16 + column);
    EXPECT_EQ(reachedInThirdRow, c.passes + 1);
}

INSTANTIATE_TEST_SUITE_P(Stages, PassesPerTap,
                         testing::Values(PassCase{kPlainStage, kGreen, 3}, PassCase{kPlainStage, kBlue, 3},
                                         PassCase{38, kBlue, 3}, PassCase{40, kBlue, 3}, PassCase{39, kGreen, 4},
                                         PassCase{39, kBlue, 5}));

}  // namespace
