#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "game/rules/Board.h"
#include "game/rules/FloodRule.h"
#include "game/rules/PlainCells.h"
#include "game/rules/Solver.h"

namespace {

constexpr int kOrange = 2, kRed = 1, kGreen = 3, kBlue = 4;
constexpr int kPlainStage = 2;

std::vector<int> membersOf(const CellSet& region, int cellCount) {
    std::vector<int> members;
    for (int i = 0; i < cellCount; ++i) {
        if (region.contains(i)) members.push_back(i);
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

// The board as the game holds it: every block has its own colour and checked flag, and
// region blocks are repainted.
struct PaintedCells : PlainCells {
    std::vector<int> members() const {
        std::vector<int> members;
        for (std::size_t i = 0; i < checked.size(); ++i) {
            if (checked[i]) members.push_back(static_cast<int>(i));
        }
        return members;
    }
};

const Board kSmallBoard(3, {1, 2, 2,  //
                            2, 2, 1,  //
                            2, 1, 1});

const Board kLeftwardBoard(5, {1, 2, 2, 2, 2,  //
                               3, 3, 3, 3, 2,  //
                               2, 2, 2, 2, 2,  //
                               3, 3, 3, 3, 3,  //
                               3, 3, 3, 3, 3});

struct TapCase {
    const char* name;
    const Board& board;
    int stage;
    std::vector<int> taps;
    std::vector<std::vector<int>> regionAfterEachTap;
};
void PrintTo(const TapCase& c, std::ostream* out) { *out << c.name; }

class FloodRuleExamples : public testing::TestWithParam<TapCase> {};

TEST_P(FloodRuleExamples, RegionAfterEachTapAndFewestTaps) {
    const TapCase& c = GetParam();
    CellSet region = c.board.startingRegion();
    for (std::size_t k = 0; k < c.taps.size(); ++k) {
        region = c.board.tap(region, c.stage, c.taps[k]);
        EXPECT_EQ(membersOf(region, c.board.cellCount()), c.regionAfterEachTap[k]) << "after tap " << k + 1;
        EXPECT_EQ(c.board.isClear(region), k + 1 == c.taps.size()) << "after tap " << k + 1;
    }
    EXPECT_EQ(Solver(c.board, c.stage).solve().taps, static_cast<int>(c.taps.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Boards, FloodRuleExamples,
    testing::Values(
        TapCase{
            "SmallBoardOrangeThenRed", kSmallBoard, kPlainStage, {kOrange, kRed}, {{0, 1, 2, 3, 4, 6}, allCellsBut(9)}},
        // Three passes take four blocks leftwards along the third row; the fifth waits.
        TapCase{"LeftwardRunNeedsAThirdTap",
                kLeftwardBoard,
                kPlainStage,
                {kOrange, kGreen, kOrange},
                {{0, 1, 2, 3, 4, 9, 11, 12, 13, 14}, allCellsBut(25, 10), allCellsBut(25)}},
        TapCase{"FourthPassOfStage39ReachesIt",
                kLeftwardBoard,
                39,
                {kOrange, kGreen},
                {{0, 1, 2, 3, 4, 9, 10, 11, 12, 13, 14}, allCellsBut(25)}}),
    [](const auto& info) { return info.param.name; });

// An 8 x 8 board whose tapped colour runs along the top row, down the right edge and back
// leftwards along the third row: the blocks reached leftwards count the passes of the tap.
Board leftwardRun(int colour) {
    constexpr int kStart = 1, kOther = 5;
    std::vector<std::uint8_t> colours(64, kOther);
    colours[0] = kStart;
    for (int column = 1; column < 8; ++column) colours[column] = colour;
    colours[15] = colour;
    for (int column = 0; column < 8; ++column) colours[16 + column] = colour;
    return Board(8, colours);
}

// The new board's region: the top-left block and three passes of its own colour. Along the
// leftward run of that colour the region stops after four blocks of the third row: two
// passes would stop after three, four passes after five.
TEST(StartingRegion, TakesThreePassesOfTheStartingColour) {
    const Board board = leftwardRun(1);
    const std::vector<int> topRowRightEdgeAndFourOfTheThirdRow = {0, 1, 2, 3, 4, 5, 6, 7, 15, 20, 21, 22, 23};
    EXPECT_EQ(membersOf(board.startingRegion(), board.cellCount()), topRowRightEdgeAndFourOfTheThirdRow);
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
    const Board board = leftwardRun(c.colour);
    const CellSet region = board.tap(board.startingRegion(), c.stage, c.colour);
    int reachedInThirdRow = 0;
    for (int column = 0; column < 8; ++column) reachedInThirdRow += region.contains(16 + column);
    EXPECT_EQ(reachedInThirdRow, c.passes + 1);
}

INSTANTIATE_TEST_SUITE_P(Stages, PassesPerTap,
                         testing::Values(PassCase{kPlainStage, kGreen, 3}, PassCase{kPlainStage, kBlue, 3},
                                         PassCase{38, kBlue, 3}, PassCase{40, kBlue, 3}, PassCase{39, kGreen, 4},
                                         PassCase{39, kBlue, 5}));

// The bit-set board must play exactly like the game's painted blocks through the same rule.
TEST(RegionCells, PlaysLikeThePaintedBoardOnRandomBoards) {
    std::mt19937_64 random(7);
    for (int round = 0; round < 3000; ++round) {
        const int n = 2 + static_cast<int>(random() % 9);
        const int stage = round % 5 == 0 ? 39 : kPlainStage;
        std::vector<std::uint8_t> colours(n * n);
        for (auto& colour : colours) colour = static_cast<std::uint8_t>(random() % 6);
        colours[0] = static_cast<std::uint8_t>(1 + random() % 5);
        const Board board(n, colours);

        PaintedCells painted{{{colours.begin(), colours.end()}, std::vector<bool>(n * n, false)}};
        FloodRule::markStartingRegion(painted, n);
        CellSet region = board.startingRegion();
        for (int tap = 0; tap < 12; ++tap) {
            ASSERT_EQ(membersOf(region, n * n), painted.members()) << "round " << round << " tap " << tap;
            ASSERT_EQ(board.isClear(region), FloodRule::isClear(painted, n));
            const int colour = 1 + static_cast<int>(random() % 5);
            FloodRule::tap(painted, n, stage, colour);
            region = board.tap(region, stage, colour);
        }
    }
}

}  // namespace
