/*
 * Holds the bit-set board and the solver built on it to the flood rule. The solver must find the
 * known fewest taps on small boards, and random boards are played side by side on the bit set and
 * on painted cells, with the regions compared as lists of cell indices.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "game/rules/Board.h"
#include "game/rules/FloodRule.h"
#include "game/rules/PlainCells.h"
#include "game/rules/Solver.h"

namespace {

constexpr int kPlainStage = 2;

// Lists the indices in ascending order, as PaintedCells::members does, so the two lists can be
// compared directly.
std::vector<int> membersOf(const CellSet& region, int cellCount) {
    std::vector<int> members;
    for (int i = 0; i < cellCount; ++i) {
        if (region.contains(i)) members.push_back(i);
    }
    return members;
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

// The orange run goes along the top, down the right edge and back left along the third row. Three
// passes take cells 14 to 11 and leave cell 10, which costs a third tap; a fourth pass takes it,
// and green then clears the board in two.
const Board kLeftwardBoard(5, {1, 2, 2, 2, 2,  //
                               3, 3, 3, 3, 2,  //
                               2, 2, 2, 2, 2,  //
                               3, 3, 3, 3, 3,  //
                               3, 3, 3, 3, 3});

// The fewest taps the solver finds for the flood rule's examples (flood_rule_test.cpp).
struct FewestCase {
    const char* name;
    // A reference, so the board must outlive the test parameters; the boards at namespace scope
    // do.
    const Board& board;
    int stage;
    int taps;
};
void PrintTo(const FewestCase& c, std::ostream* out) { *out << c.name; }

class SolverOnExamples : public testing::TestWithParam<FewestCase> {};

TEST_P(SolverOnExamples, FindsTheFewestTaps) {
    const FewestCase& c = GetParam();
    EXPECT_EQ(Solver(c.board, c.stage).solve().taps, c.taps);
}

INSTANTIATE_TEST_SUITE_P(Boards, SolverOnExamples,
                         testing::Values(FewestCase{"SmallBoardOrangeThenRed", kSmallBoard, kPlainStage, 2},
                                         FewestCase{"LeftwardRunNeedsAThirdTap", kLeftwardBoard, kPlainStage, 3},
                                         FewestCase{"FourthPassOfStage39ReachesIt", kLeftwardBoard, 39, 2}),
                         [](const auto& info) { return info.param.name; });

// The bit-set board must play exactly like the game's painted blocks through the same rule.
TEST(RegionCells, PlaysLikeThePaintedBoardOnRandomBoards) {
    // The fixed seed makes a failing round come up again with the same board and taps.
    std::mt19937_64 random(7);
    for (int round = 0; round < 3000; ++round) {
        // Sides run from 2 to 10, and every fifth round uses stage 39, where a tap can make more
        // passes.
        const int n = 2 + static_cast<int>(random() % 9);
        const int stage = round % 5 == 0 ? 39 : kPlainStage;
        std::vector<std::uint8_t> colours(n * n);
        for (auto& colour : colours) colour = static_cast<std::uint8_t>(random() % 6);
        // Colour 0 may appear elsewhere, but the region grows from the top-left block, which needs
        // a colour from 1 to 5.
        colours[0] = static_cast<std::uint8_t>(1 + random() % 5);
        const Board board(n, colours);

        PaintedCells painted{{{colours.begin(), colours.end()}, std::vector<bool>(n * n, false)}};
        FloodRule::markStartingRegion(painted, n);
        CellSet region = board.startingRegion();
        for (int tap = 0; tap < 12; ++tap) {
            // Comparing before the tap also covers the starting region, ahead of any move.
            ASSERT_EQ(membersOf(region, n * n), painted.members()) << "round " << round << " tap " << tap;
            ASSERT_EQ(board.isClear(region), FloodRule::isClear(painted, n));
            const int colour = 1 + static_cast<int>(random() % 5);
            // The painted cells change in place, whereas the board stays constant and hands back a
            // new region. Both must get the same stage and colour, or the two games drift apart.
            FloodRule::tap(painted, n, stage, colour);
            region = board.tap(region, stage, colour);
        }
    }
}

}  // namespace
