#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "game/rules/Board.h"
#include "game/rules/Player.h"
#include "game/rules/Solver.h"
#include "game/rules/StarChances.h"
#include "tools/stages/CurvePlot.h"
#include "tools/stages/StageCurve.h"

namespace {

const Player& greedy() { return Player::all()[0]; }
const Player& lookAhead() { return Player::all()[1]; }

Stage provenStage(int number, Board board) {
    const Solution solution = Solver(board, number).solve();
    return Stage{number, std::move(board), solution.taps, solution.colours};
}

Board randomBoard(std::mt19937_64& random, int size, int colours) {
    std::vector<std::uint8_t> cells(size * size);
    for (auto& cell : cells) cell = static_cast<std::uint8_t>(1 + random() % colours);
    return Board(size, std::move(cells));
}

// Every tap a player picks grows the region, so it clears any board within one tap per block,
// and none clears it in fewer taps than the proven fewest.
TEST(Player, EveryPlayerClearsEveryBoardAndNeverBeatsTheFewestTaps) {
    std::mt19937_64 random(3);
    for (int round = 0; round < 40; ++round) {
        const int stage = round % 5 == 0 ? 39 : 2;
        const Stage proven = provenStage(stage, randomBoard(random, 3 + round % 6, 3 + round % 3));
        for (const Player& player : Player::all()) {
            Player::Memo memo;
            const int taps = player.play(proven.board, stage, proven.board.cellCount(), random, memo);
            EXPECT_GE(taps, proven.best) << player.name() << ", round " << round;
            EXPECT_GT(taps, 0) << player.name() << ", round " << round;
        }
    }
}

// The blue block is walled off by inert ones: no player may hang or fail on it.
TEST(Player, GivesUpOnABoardThatCannotBeCleared) {
    const Board walledOff(3, {1, 2, 0,  //
                              2, 0, 4,  //
                              0, 4, 4});
    std::mt19937_64 random(1);
    for (const Player& player : Player::all()) {
        Player::Memo memo;
        EXPECT_EQ(player.play(walledOff, 2, 20, random, memo), 0) << player.name();
    }
}

// The tap that grows the region most at once costs two taps over the fewest, whatever follows;
// looking one tap further finds the fewest.
Stage trapStage() {
    return provenStage(2, Board(4, {3, 2, 2, 2,  //
                                    1, 3, 3, 3,  //
                                    1, 2, 2, 1,  //
                                    2, 1, 3, 1}));
}

TEST(Player, LookingAheadAvoidsTheTapThatGrowsMostAtOnce) {
    const Stage trap = trapStage();
    ASSERT_EQ(trap.best, 4);
    const StarChances greedyStars = StarChances::measure(greedy(), trap, 100, 1);
    const StarChances lookAheadStars = StarChances::measure(lookAhead(), trap, 100, 1);
    EXPECT_EQ(greedyStars.one, 1.0);
    EXPECT_EQ(lookAheadStars.three, 1.0);
}

// The look-ahead player clears the trap board in exactly 4 taps every time, so the stars
// follow from the par the file claims: 4 gives three, 3 two, 2 one, 1 none at all, and a par
// above the taps (a wrong file) three.
TEST(StarChances, StarsCountTapsOverTheFilesPar) {
    const Stage trap = trapStage();
    struct Case {
        int best;
        double three, two, one;
    };
    for (const Case& c : {Case{4, 1, 0, 0}, Case{3, 0, 1, 0}, Case{2, 0, 0, 1}, Case{1, 0, 0, 0}, Case{5, 1, 0, 0}}) {
        Stage claimed = trap;
        claimed.best = c.best;
        const StarChances stars = StarChances::measure(lookAhead(), claimed, 20, 1);
        EXPECT_EQ(stars.three, c.three) << "best " << c.best;
        EXPECT_EQ(stars.two, c.two) << "best " << c.best;
        EXPECT_EQ(stars.one, c.one) << "best " << c.best;
    }
}

// A few random boards of growing size and the stars on them; the noisy players are not sure
// to earn three stars, so their chances vary with the seed.
std::vector<Stage> someStages() {
    std::mt19937_64 random(8);
    std::vector<Stage> stages;
    for (int number = 1; number <= 8; ++number)
        stages.push_back(provenStage(number, randomBoard(random, 4 + number, 4)));
    return stages;
}

TEST(StageCurve, SameSeedSameCurveWithAnyNumberOfThreadsOtherSeedOtherCurve) {
    const std::vector<Stage> stages = someStages();
    const std::string alone = StageCurve::measure(stages, 60, 4, 1).table();
    EXPECT_EQ(StageCurve::measure(stages, 60, 4, 3).table(), alone);
    EXPECT_NE(StageCurve::measure(stages, 60, 5, 3).table(), alone);
}

TEST(StageCurve, ReferenceClearsAreTheNoisyLookAheadPlayersChanceOfAStar) {
    const std::vector<Stage> stages = someStages();
    const StageCurve curve = StageCurve::measure(stages, 60, 4, 2);
    ASSERT_EQ(curve.rows().size(), stages.size());
    for (std::size_t k = 0; k < stages.size(); ++k) {
        const StarChances expected = StarChances::measure(Player::reference(), stages[k], 60, 4);
        EXPECT_EQ(curve.rows()[k].stage, stages[k].number);
        EXPECT_EQ(curve.rows()[k].par, stages[k].best);
        EXPECT_DOUBLE_EQ(curve.referenceClears()[k], expected.clear()) << "stage " << stages[k].number;
    }
    EXPECT_EQ(Player::reference().name(), "noisy look-ahead");
}

struct SpikeCase {
    const char* name;
    std::vector<double> chances;
    std::vector<int> spikes;
    double meanChange;
};

void PrintTo(const SpikeCase& c, std::ostream* out) { *out << c.name; }

class CurveFigures : public testing::TestWithParam<SpikeCase> {};

TEST_P(CurveFigures, SpikesAndMeanChange) {
    EXPECT_EQ(StageCurve::spikes(GetParam().chances), GetParam().spikes);
    EXPECT_NEAR(StageCurve::meanChange(GetParam().chances), GetParam().meanChange, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Curves, CurveFigures,
    testing::Values(SpikeCase{"Flat", {0.8, 0.8, 0.8, 0.8, 0.8, 0.8}, {}, 0},
                    SpikeCase{"SteadyFall", {0.9, 0.8, 0.7, 0.6, 0.5, 0.4}, {}, 0.1},
                    SpikeCase{"DeepDip", {0.8, 0.8, 0.5, 0.8, 0.8, 0.8}, {2}, 0.12},
                    SpikeCase{"ShallowDip", {0.8, 0.8, 0.65, 0.8, 0.8, 0.8}, {}, 0.06},
                    // Of two hard stages side by side only the harder is below each of its neighbours.
                    SpikeCase{"DipBesideAHarderStage", {0.8, 0.3, 0.4, 0.8, 0.8, 0.8}, {1}, 0.2},
                    SpikeCase{"EasyBump", {0.5, 0.5, 0.9, 0.5, 0.5}, {}, 0.2},
                    // Two equally hard stages side by side: neither is below each of its neighbours.
                    SpikeCase{"TwoEqualDipsSideBySide", {0.8, 0.8, 0.3, 0.3, 0.8, 0.8}, {}, 0.2},
                    SpikeCase{"DipAtTheEnd", {0.8, 0.8, 0.8, 0.8, 0.4}, {4}, 0.1}, SpikeCase{"OneStage", {0.3}, {}, 0}),
    [](const auto& info) { return info.param.name; });

TEST(CurvePlot, DrawsALineForEachPlayerTheTargetAndThePar) {
    const std::vector<Stage> stages = someStages();
    const std::string svg = CurvePlot::svg(StageCurve::measure(stages, 20, 4, 2), "Eight stages <&>");
    EXPECT_EQ(svg.rfind("<svg ", 0), 0u);
    EXPECT_NE(svg.find(">Eight stages &lt;&amp;&gt;<"), std::string::npos);
    std::size_t lines = 0;
    for (std::size_t at = svg.find("<polyline"); at != std::string::npos; at = svg.find("<polyline", at + 1)) {
        const std::size_t start = svg.find("points=\"", at) + 8;
        const std::string points = svg.substr(start, svg.find('"', start) - start);
        EXPECT_EQ(std::count(points.begin(), points.end(), ','), static_cast<long>(stages.size())) << points;
        ++lines;
    }
    EXPECT_EQ(lines, Player::all().size() + 2);
    for (const Player& player : Player::all()) EXPECT_NE(svg.find(">" + player.name() + "<"), std::string::npos);
    EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
}

}  // namespace
