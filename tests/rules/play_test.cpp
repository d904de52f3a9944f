#include "game/rules/Play.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/rules/Tutorial.h"

namespace {

constexpr int kRed = 1, kOrange = 2, kGreen = 3, kBlue = 4, kPurple = 5;
constexpr int kPlainStage = 2;

// '#' for a block of the region, '.' for the others, row by row.
std::string region(const Play& play) {
    std::string marks;
    for (int i = 0; i < play.size() * play.size(); ++i) marks += play.inRegion(i) ? '#' : '.';
    return marks;
}

std::string colours(const Play& play) {
    std::string digits;
    for (int i = 0; i < play.size() * play.size(); ++i) digits += std::to_string(play.colourAt(i));
    return digits;
}

const Play::Board kSmall{kPlainStage, 3, {1, 2, 2, 2, 2, 1, 2, 1, 1}, 2};

// A 5 x 5 board the guide's five moves clear: green, blue, orange, red, green.
const Play::Board kGuided{
    Tutorial::kStage, 5, {5, 3, 4, 2, 1, 3, 4, 2, 1, 3, 4, 2, 1, 3, 3, 2, 1, 3, 3, 3, 1, 3, 3, 3, 3}, 5};

struct BadBoard {
    const char* name;
    Play::Board board;
};

class PlayStart : public testing::TestWithParam<BadBoard> {};

TEST_P(PlayStart, RefusesABoardThatCannotBePlayed) { EXPECT_FALSE(Play::start(GetParam().board)); }

INSTANTIATE_TEST_SUITE_P(Boards, PlayStart,
                         testing::Values(BadBoard{"NoSide", {kPlainStage, 0, {}, 2}},
                                         BadBoard{"SideAboveTheLargest",
                                                  {kPlainStage, 21, std::vector<int>(441, 1), 2}},
                                         BadBoard{"TooFewColours", {kPlainStage, 2, {1, 2, 1}, 2}},
                                         BadBoard{"ColourAboveTheLast", {kPlainStage, 2, {1, 2, 6, 1}, 2}},
                                         BadBoard{"NegativeColour", {kPlainStage, 2, {1, 2, -1, 1}, 2}},
                                         BadBoard{"InertTopLeft", {kPlainStage, 2, {0, 2, 1, 1}, 2}},
                                         BadBoard{"NoPar", {kPlainStage, 2, {1, 2, 1, 1}, 0}},
                                         BadBoard{"ParAboveTheLargest", {kPlainStage, 2, {1, 2, 1, 1}, 1001}}),
                         [](const auto& info) { return info.param.name; });

TEST(Play, StartsWithTheRegionOfTheTopLeftColourAndNoTurns) {
    const std::optional<Play> play = Play::start(kSmall);
    ASSERT_TRUE(play);
    EXPECT_EQ(region(*play), "#........");
    EXPECT_EQ(play->turns(), 0);
    EXPECT_FALSE(play->isCleared());
}

// A tap paints the region, takes in the neighbours of the colour, counts a turn and reports
// in which pass each new block joined; a code that is no colour changes nothing.
TEST(Play, ATapGrowsTheRegionAndCountsATurn) {
    Play play = *Play::start(kSmall);
    EXPECT_TRUE(play.tap(0).empty());
    EXPECT_TRUE(play.tap(6).empty());
    EXPECT_EQ(play.turns(), 0);

    const std::vector<int> joined = play.tap(kOrange);
    EXPECT_EQ(region(play), "#####.#..");
    EXPECT_EQ(colours(play), "222221211");
    // Every block that joined lies ahead of the scan (right, below): painted in the first pass.
    EXPECT_EQ(joined, (std::vector<int>{-1, 0, 0, 0, 0, -1, 0, -1, -1}));
    EXPECT_EQ(play.taps(), std::vector<int>{kOrange});
    EXPECT_EQ(play.turns(), 1);

    play.tap(kRed);
    EXPECT_EQ(region(play), "#########");
    EXPECT_TRUE(play.isCleared());
    EXPECT_EQ(play.turns(), 2);
}

// A block reached leftwards in the last pass joins behind the scan, unpainted: it reports
// the pass count.
TEST(Play, ABlockJoiningBehindTheLastPassReportsThePassCount) {
    // The orange run goes right along the top, down the right edge and back left along the
    // third row: three passes take the blocks at columns 4, 3 and 2 of it, column 1 joins in
    // the third pass behind the scan.
    const Play::Board board{
        kPlainStage, 5, {1, 2, 2, 2, 2, 5, 5, 5, 5, 2, 5, 2, 2, 2, 2, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5}, 2};
    Play play = *Play::start(board);
    const std::vector<int> joined = play.tap(kOrange);
    EXPECT_EQ(joined[14], 0);
    EXPECT_EQ(joined[13], 1);
    EXPECT_EQ(joined[12], 2);
    EXPECT_EQ(joined[11], 3);
    EXPECT_EQ(joined[10], -1);
}

TEST(Play, TheGuideLeadsTheFirstStagesMovesAndOnlyThere) {
    Play guided = *Play::start(kGuided);
    EXPECT_TRUE(guided.isGuided());
    for (int step = 0; step < Tutorial::kGuidedTapCount; ++step) {
        EXPECT_EQ(guided.guideStep(), step);
        EXPECT_EQ(guided.guidedColour(), Tutorial::kGuidedTaps[step]);
        EXPECT_FALSE(guided.isCleared()) << "before move " << step + 1;
        guided.tap(guided.guidedColour());
    }
    EXPECT_EQ(guided.guideStep(), Tutorial::kGuidedTapCount);
    EXPECT_EQ(guided.guidedColour(), 0);
    EXPECT_TRUE(guided.isCleared());

    Play::Board unguided = kGuided;
    unguided.stage = kPlainStage;
    Play plain = *Play::start(unguided);
    plain.tap(kGreen);
    EXPECT_FALSE(plain.isGuided());
    EXPECT_EQ(plain.guideStep(), 0);
    EXPECT_EQ(plain.guidedColour(), 0);
}

TEST(Play, GivesTheJudgementItsStageTurnsAndPar) {
    Play play = *Play::start(kSmall);
    play.tap(kOrange);
    const PlayJudgement::Play inputs = play.judgementInputs(1, 7, 4);
    EXPECT_EQ(inputs.stage, kPlainStage);
    EXPECT_EQ(inputs.turns, 1);
    EXPECT_EQ(inputs.best, 2);
    EXPECT_EQ(inputs.storedStars, 1);
    EXPECT_EQ(inputs.storedBestStage, 7);
    EXPECT_EQ(inputs.storedBestTurns, 4);
}

// The fingerprint follows the board: any change of side, colour or par changes it.
TEST(Play, TheBoardFingerprintChangesWithTheBoard) {
    const uint32_t print = Play::start(kSmall)->boardFingerprint();
    Play tapped = *Play::start(kSmall);
    tapped.tap(kOrange);
    EXPECT_EQ(tapped.boardFingerprint(), print) << "taps are not part of the board";
    Play::Board recoloured = kSmall;
    recoloured.colours[8] = kPurple;
    Play::Board harder = kSmall;
    harder.best = 3;
    const Play::Board larger{kPlainStage, 4, {1, 2, 2, 2, 2, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 2};
    for (const Play::Board& board : {recoloured, harder, larger})
        EXPECT_NE(Play::start(board)->boardFingerprint(), print);
}

struct ReplayCase {
    const char* name;
    Play::Board board;
    std::vector<int> taps;
    std::string misfit;  // "" when the taps fit
};

class PlayReplay : public testing::TestWithParam<ReplayCase> {};

TEST_P(PlayReplay, RebuildsThePlayOrSaysWhyTheTapsDoNotFit) {
    const ReplayCase& c = GetParam();
    std::string misfit;
    const std::optional<Play> play = Play::replay(c.board, c.taps, misfit);
    EXPECT_EQ(misfit, c.misfit);
    ASSERT_EQ(play.has_value(), c.misfit.empty());
    if (!play) return;
    Play tapped = *Play::start(c.board);
    for (int colour : c.taps) tapped.tap(colour);
    EXPECT_EQ(play->taps(), c.taps);
    EXPECT_EQ(region(*play), region(tapped));
    EXPECT_EQ(colours(*play), colours(tapped));
    EXPECT_EQ(play->guideStep(), tapped.guideStep());
}

INSTANTIATE_TEST_SUITE_P(
    Taps, PlayReplay,
    testing::Values(
        ReplayCase{"NoTaps", kSmall, {}, ""}, ReplayCase{"ATapRepeated", kSmall, {kBlue, kBlue}, ""},
        ReplayCase{"ThreeGuidedMoves", kGuided, {kGreen, kBlue, kOrange}, ""},
        ReplayCase{"CodeBelowTheColours", kSmall, {kOrange, 0}, "tap 2 of 2 has code 0, not a colour"},
        ReplayCase{"CodeAboveTheColours", kSmall, {7}, "tap 1 of 1 has code 7, not a colour"},
        ReplayCase{"MoreTapsThanTheStageAllows",
                   kSmall,
                   {kOrange, kRed, kOrange},
                   "tap 3 of 3 comes after the board was cleared"},
        ReplayCase{"OffTheGuide", kGuided, {kGreen, kRed}, "tap 2 of 2 is not the guide's move"},
        ReplayCase{"UnplayableBoard", {kPlainStage, 2, {0, 1, 1, 1}, 2}, {}, "the stage's board cannot be played"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
