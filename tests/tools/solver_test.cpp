#include "game/rules/Solver.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <queue>
#include <random>
#include <stdexcept>
#include <vector>

#include "game/rules/Board.h"
#include "game/rules/LowerBound.h"
#include "game/rules/SearchLimitError.h"
#include "game/rules/StateTable.h"
#include "tools/stages/BreadthFirstSearch.h"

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
    *out << "seed " << c.seed << ", " << c.size << " x " << c.size << ", " << c.colours << " colours, "
         << c.inertPercent << "% inert, stage " << c.stage;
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

// The fewest taps that clear the board from region, level by level.
int fewestTapsFrom(const Board& board, const CellSet& region, int stage) {
    StateTable seen(64);
    seen.insert(region);
    std::vector<CellSet> level = {region};
    for (int taps = 0;; ++taps) {
        std::vector<CellSet> next;
        for (const CellSet& at : level) {
            if (board.isClear(at)) return taps;
            for (int colour = 1; colour <= 5; ++colour) {
                const CellSet child = board.tap(at, stage, colour);
                if (seen.insert(child).second) next.push_back(child);
            }
        }
        level = std::move(next);
    }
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
        CellSet full = floodFill(
            board,
            [&] {
                CellSet start;
                start.insert(0);
                return start;
            }(),
            board.colourAt(0));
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

// Regions met on random walks over small boards: the bound never exceeds the fewest taps
// left, and it is 0 exactly on a cleared board.
TEST(LowerBound, NeverExceedsTheFewestTapsFromAnyRegionMet) {
    std::mt19937_64 random(5);
    for (int round = 0; round < 120; ++round) {
        const RandomCase c{random(), 3 + static_cast<int>(random() % 3), 3 + static_cast<int>(random() % 3), 10,
                           round % 5 == 0 ? 39 : 2};
        const Board board = randomBoard(c);
        const LowerBound bound(board);
        CellSet region = board.startingRegion();
        for (int tap = 0; tap < 6; ++tap) {
            const int fewest = fewestTapsFrom(board, region, c.stage);
            ASSERT_LE(bound.taps(region), fewest) << "round " << round << " after " << tap << " random taps";
            ASSERT_EQ(bound.taps(region) == 0, fewest == 0) << "round " << round << " after " << tap << " random taps";
            region = board.tap(region, c.stage, 1 + static_cast<int>(random() % 5));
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

struct BoundCase {
    const char* name;
    int size;
    std::vector<std::uint8_t> colours;
    std::vector<int> taps;  // played from the starting region before the bound is taken
    int bound;
};
void PrintTo(const BoundCase& c, std::ostream* out) { *out << c.name; }

class LowerBoundExamples : public testing::TestWithParam<BoundCase> {};

TEST_P(LowerBoundExamples, CountsDistanceAndColoursBeyond) {
    const BoundCase& c = GetParam();
    const Board board(c.size, c.colours);
    CellSet region = board.startingRegion();
    for (int colour : c.taps) region = board.tap(region, 2, colour);
    EXPECT_EQ(LowerBound(board).taps(region), c.bound);
}

INSTANTIATE_TEST_SUITE_P(
    Boards, LowerBoundExamples,
    testing::Values(
        // Two colours left, both next to the region: one tap each.
        BoundCase{"ColoursLeftNextToTheRegion", 3, {1, 2, 3, 1, 2, 3, 1, 2, 3}, {}, 2},
        // A chain of areas 1 - 2 - 3 - 2 - 3: the last area is four steps away, so at least
        // three taps go before it and one takes it, though only two colours are left.
        BoundCase{"DistanceBeatsTheColourCount",
                  5,
                  {1, 2, 3, 2, 3, 1, 2, 3, 2, 3, 1, 2, 3, 2, 3, 1, 2, 3, 2, 3, 1, 2, 3, 2, 3},
                  {},
                  4},
        // After orange the region covers the first stripe of orange; the rest as before, one
        // step nearer.
        BoundCase{
            "OneTapNearer", 5, {1, 2, 3, 2, 3, 1, 2, 3, 2, 3, 1, 2, 3, 2, 3, 1, 2, 3, 2, 3, 1, 2, 3, 2, 3}, {2}, 3},
        // Orange took four blocks of the third row but not the fifth: its area still counts,
        // beside the green ones.
        BoundCase{"PartlyCoveredAreaStillCounts",
                  5,
                  {1, 2, 2, 2, 2, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3},
                  {2},
                  2},
        BoundCase{"ClearedBoard", 2, {1, 2, 2, 2}, {2}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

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

// Boards on which the search meets a region again by fewer taps after it has been taken from
// the queue: only opening it again finds the fewest.
struct ReopenCase {
    const char* name;
    std::vector<std::uint8_t> colours;
    int fewest;
};
void PrintTo(const ReopenCase& c, std::ostream* out) { *out << c.name; }

class SolverReopens : public testing::TestWithParam<ReopenCase> {};

TEST_P(SolverReopens, FindsTheFewestTaps) {
    const Board board(5, GetParam().colours);
    EXPECT_EQ(BreadthFirstSearch(board, 2, kBreadthFirstLimit).solve().taps, GetParam().fewest);
    EXPECT_EQ(Solver(board, 2).solve().taps, GetParam().fewest);
}

INSTANTIATE_TEST_SUITE_P(
    Boards, SolverReopens,
    testing::Values(
        ReopenCase{"NineTaps", {1, 3, 2, 1, 1, 5, 4, 2, 5, 3, 3, 5, 4, 4, 2, 1, 3, 2, 4, 1, 2, 5, 4, 2, 4}, 9},
        ReopenCase{"EightTaps", {1, 3, 1, 1, 4, 5, 4, 1, 1, 4, 3, 5, 5, 4, 1, 5, 3, 3, 5, 5, 3, 2, 3, 2, 5}, 8}),
    [](const auto& info) { return std::string(info.param.name); });

// The searches say why they give up, rather than read past what they hold.
TEST(Searches, FailWithAMessageOnABoardTheyCannotClear) {
    const Board walledOff(3, {1, 0, 2,  //
                              0, 2, 2,  //
                              2, 2, 2});
    const Board beyondTheLimit = randomBoard({21, 8, 5, 0, 2});
    using testing::HasSubstr;
    using testing::ThrowsMessage;
    EXPECT_THAT([&] { BreadthFirstSearch(walledOff, 2, 100).solve(); },
                ThrowsMessage<std::invalid_argument>(HasSubstr("can never join")));
    EXPECT_THAT([&] { Solver(walledOff, 2).solve(); },
                ThrowsMessage<std::invalid_argument>(HasSubstr("can never join")));
    EXPECT_THAT([&] { BreadthFirstSearch(beyondTheLimit, 2, 50).solve(); },
                ThrowsMessage<SearchLimitError>(HasSubstr("more than 50 states")));
}

TEST(Solver, ReportsTheLimitInsteadOfAnUnprovenAnswer) {
    const Board board = randomBoard({21, 16, 5, 0, 2});
    EXPECT_THROW(Solver(board, 2, 50).solve(), SearchLimitError);
}

}  // namespace
