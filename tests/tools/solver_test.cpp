#include <gtest/gtest.h>

#include <queue>
#include <random>
#include <stdexcept>
#include <vector>

#include "tools/stages/Board.h"
#include "tools/stages/BreadthFirstSearch.h"
#include "tools/stages/LowerBound.h"
#include "tools/stages/SearchLimitError.h"
#include "tools/stages/Solver.h"

namespace {

constexpr std::size_t kBreadthFirstLimit = 300'000;

struct RandomCase {
    std::uint64_t seed;
    int size;
    int colours;
    int inertPercent;
    int stage;
};

void PrintTo(const RandomCase& c, std::ostream* out) {
    *out << "seed " << c.seed << ", " << c.size << " x " << c.size << ", " << c.colours << " colours, " << c.inertPercent
         << "% inert, stage " << c.stage;
}

// A random board with every block reachable: inert cells that wall a block off are dropped.
Board randomBoard(const RandomCase& c) {
    std::mt19937_64 random(c.seed);
    std::vector<std::uint8_t> colours(c.size * c.size);
    for (auto& colour : colours) colour = static_cast<std::uint8_t>(1 + random() % c.colours);
    for (int i = 1; i < c.size * c.size; ++i) {
        if (static_cast<int>(random() % 100) >= c.inertPercent) continue;
        const std::uint8_t kept = colours[i];
        colours[i] = 0;
        if (!Board(c.size, colours).everyBlockReachable()) colours[i] = kept;
    }
    return Board(c.size, colours);
}

// The blocks a full flood fill of colour adds to region.
CellSet floodFill(const Board& board, CellSet region, int colour) {
    const int n = board.size();
    std::queue<int> queue;
    for (int i = 0; i < board.cellCount(); ++i) {
        if (region.contains(i)) queue.push(i);
    }
    while (!queue.empty()) {
        const int i = queue.front();
        queue.pop();
        const int neighbours[] = {i % n < n - 1 ? i + 1 : -1, i % n > 0 ? i - 1 : -1, i - n, i + n};
        for (int j : neighbours) {
            if (j < 0 || j >= board.cellCount() || region.contains(j) || board.colourAt(j) != colour) continue;
            region.insert(j);
            queue.push(j);
        }
    }
    return region;
}

class SolverAgainstBreadthFirst : public testing::TestWithParam<RandomCase> {};

TEST_P(SolverAgainstBreadthFirst, FindsTheSameMinimumWithATapSequenceThatClears) {
    const Board board = randomBoard(GetParam());
    const int stage = GetParam().stage;
    const Solution reference = BreadthFirstSearch(board, stage, kBreadthFirstLimit).solve();
    const Solution solution = Solver(board, stage).solve();
    EXPECT_EQ(solution.taps, reference.taps);
    ASSERT_EQ(static_cast<int>(solution.colours.size()), solution.taps);

    CellSet region = board.startingRegion();
    for (int colour : solution.colours) region = board.tap(region, stage, colour);
    EXPECT_TRUE(board.isClear(region));
}

// Along a shortest sequence the taps left are exactly the fewest from there, so the bound
// may not exceed them at any step.
TEST_P(SolverAgainstBreadthFirst, LowerBoundNeverExceedsTheTapsLeftOnAShortestSequence) {
    const Board board = randomBoard(GetParam());
    const int stage = GetParam().stage;
    const Solution reference = BreadthFirstSearch(board, stage, kBreadthFirstLimit).solve();
    const LowerBound bound(board);
    CellSet region = board.startingRegion();
    for (int k = 0; k <= reference.taps; ++k) {
        EXPECT_LE(bound.taps(region), reference.taps - k) << "after " << k << " taps";
        if (k < reference.taps) region = board.tap(region, stage, reference.colours[k]);
    }
    EXPECT_EQ(bound.taps(region), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Boards, SolverAgainstBreadthFirst,
    testing::Values(RandomCase{1, 3, 3, 0, 2}, RandomCase{2, 4, 3, 0, 2}, RandomCase{3, 4, 4, 10, 2},
                    RandomCase{4, 5, 4, 0, 2}, RandomCase{5, 5, 5, 15, 2}, RandomCase{6, 6, 4, 0, 2},
                    RandomCase{7, 6, 5, 10, 2}, RandomCase{8, 6, 5, 0, 39}, RandomCase{9, 7, 3, 0, 2},
                    RandomCase{10, 7, 5, 0, 2}, RandomCase{11, 7, 5, 20, 39}, RandomCase{12, 8, 4, 0, 2},
                    RandomCase{13, 8, 5, 0, 2}, RandomCase{14, 8, 5, 10, 39}, RandomCase{15, 9, 4, 5, 2}));

// The bound is computed for the full flood fill; it holds because a few passes never reach
// further than one.
TEST(LowerBound, PassesNeverReachBeyondAFullFloodFill) {
    std::mt19937_64 random(11);
    for (int round = 0; round < 500; ++round) {
        const RandomCase c{random(), 3 + static_cast<int>(random() % 8), 5, 10, round % 4 == 0 ? 39 : 2};
        const Board board = randomBoard(c);
        CellSet passes = board.startingRegion();
        CellSet full = floodFill(board, [&] {
            CellSet start;
            start.insert(0);
            return start;
        }(), board.colourAt(0));
        for (int tap = 0; tap < 10; ++tap) {
            ASSERT_TRUE(passes.isSubsetOf(full)) << "round " << round << " tap " << tap;
            const int colour = 1 + static_cast<int>(random() % 5);
            passes = board.tap(passes, c.stage, colour);
            full = floodFill(board, full, colour);
        }
    }
}

TEST(Board, FillTapIsAFullFloodFill) {
    std::mt19937_64 random(12);
    for (int round = 0; round < 200; ++round) {
        const Board board = randomBoard({random(), 3 + static_cast<int>(random() % 8), 5, 10, 2});
        CellSet region;
        region.insert(0);
        for (int tap = 0; tap < 8; ++tap) {
            const int colour = 1 + static_cast<int>(random() % 5);
            const CellSet expected = floodFill(board, region, colour);
            region = board.fillTap(region, colour);
            ASSERT_EQ(region, expected) << "round " << round << " tap " << tap;
        }
    }
}

// The orange block at the start of the third row is four steps left along its row: three
// passes reach three of them, a fourth pass (stage 39) or a full flood fill all four.
TEST(Solver, FewestTapsUnderPassesAndUnderAFullFloodFill) {
    const Board board(5, {1, 2, 2, 2, 2,  //
                          3, 3, 3, 3, 2,  //
                          2, 2, 2, 2, 2,  //
                          3, 3, 3, 3, 3,  //
                          3, 3, 3, 3, 3});
    struct Case {
        int stage;
        Solver::Growth growth;
        int taps;
    };
    for (const Case& c : {Case{2, Solver::Growth::Passes, 3}, Case{39, Solver::Growth::Passes, 2},
                          Case{2, Solver::Growth::FullFill, 2}, Case{39, Solver::Growth::FullFill, 2}}) {
        const Solution solution = Solver(board, c.stage, Solver::kMaxStates, c.growth).solve();
        EXPECT_EQ(solution.taps, c.taps) << "stage " << c.stage;
        ASSERT_EQ(static_cast<int>(solution.colours.size()), solution.taps);
    }
}

TEST(LowerBound, CountsTheAreasBetweenRegionAndFarCorner) {
    // Stripes one block wide: each stripe is one tap further than the one before.
    const Board board(4, {1, 2, 3, 4,  //
                          2, 3, 4, 1,  //
                          3, 4, 1, 2,  //
                          4, 1, 2, 3});
    EXPECT_EQ(LowerBound(board).taps(board.startingRegion()), 6);
    EXPECT_EQ(Solver(board, 2).solve().taps, 6);
}

TEST(Solver, AOneColourBoardNeedsNoTap) {
    const Board board(3, std::vector<std::uint8_t>(9, 4));
    const Solution solution = Solver(board, 2).solve();
    EXPECT_EQ(solution.taps, 0);
    EXPECT_TRUE(solution.colours.empty());
}

TEST(Solver, RefusesABoardThatCanNeverBeCleared) {
    const Board walledOff(3, {1, 0, 2,  //
                              0, 2, 2,  //
                              2, 2, 2});
    EXPECT_THROW(Solver(walledOff, 2), std::invalid_argument);
    EXPECT_THROW(BreadthFirstSearch(walledOff, 2, 100), std::invalid_argument);
}

TEST(Solver, ReportsTheLimitInsteadOfAnUnprovenAnswer) {
    const Board board = randomBoard({21, 16, 5, 0, 2});
    EXPECT_THROW(Solver(board, 2, 50).solve(), SearchLimitError);
}

}  // namespace
