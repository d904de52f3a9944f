/*
 * Checks the stage generator and the stages shipped as assets. The first tests compare generated
 * XML as text, between seeds and against the asset files. The others read the shipped files back
 * and test what a player would notice: board growth, number of colours, difficulty, the cost of
 * limited passes and the layout of the map. A change to the generator, the solver, the reference
 * player or the assets can therefore fail a test here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/rules/Colours.h"
#include "game/rules/Player.h"
#include "game/rules/Solver.h"
#include "game/rules/StarChances.h"
#include "tools/stages/SelectionMap.h"
#include "tools/stages/StageCurve.h"
#include "tools/stages/StageFile.h"
#include "tools/stages/StageGenerator.h"

namespace {

namespace fs = std::filesystem;

const fs::path kShippedStages = fs::path(TESSOLIN_SOURCE_DIR) / "assets" / "stages";

// Binary mode keeps line endings as they are, so the comparison is byte for byte. A file that
// cannot be read gives an empty string and fails the comparison.
std::string contentsOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

Stage shipped(int number) { return StageFile::read((kShippedStages / (std::to_string(number) + ".plist")).string()); }

// Adds one for each colour that has at least one block, however many blocks share it.
int coloursOn(const Board& board) {
    int count = 0;
    for (int colour = Colours::kFirst; colour <= Colours::kLast; ++colour)
        count += !board.cellsOfColour(colour).empty();
    return count;
}

// Each call uses a newly built generator, so equal output can come only from the seed and the
// stage number, not from state left by an earlier call.
TEST(StageGenerator, SameSeedSameBytesOtherSeedOtherBoards) {
    for (int number : {2, 39, 77}) {
        const std::string first = StageFile::toXml(StageGenerator(5).stage(number));
        EXPECT_EQ(StageFile::toXml(StageGenerator(5).stage(number)), first) << "stage " << number;
        EXPECT_NE(StageFile::toXml(StageGenerator(6).stage(number)), first) << "stage " << number;
    }
    EXPECT_EQ(SelectionMap::toXml(StageGenerator(5).mapPlaces()), SelectionMap::toXml(StageGenerator(5).mapPlaces()));
    EXPECT_NE(SelectionMap::toXml(StageGenerator(6).mapPlaces()), SelectionMap::toXml(StageGenerator(5).mapPlaces()));
}

// The assets are the generator's output with its default seed; a change to either shows here.
// Stage 50 is a breather, made a little easier than its neighbours.
TEST(StageGenerator, ShippedStagesAreTheDefaultSeedsOutput) {
    const StageGenerator generator(StageGenerator::kDefaultSeed);
    for (int number : {1, 2, 39, 50, 69, 100}) {
        EXPECT_EQ(StageFile::toXml(generator.stage(number)),
                  contentsOf(kShippedStages / (std::to_string(number) + ".plist")))
            << "stage " << number;
    }
    EXPECT_EQ(SelectionMap::toXml(generator.mapPlaces()), contentsOf(kShippedStages / "selection_map.plist"));
}

TEST(ShippedStages, GrowFromSmallThreeColourBoardsToLargeFiveColourOnes) {
    const Stage second = shipped(2);
    EXPECT_LE(second.board.size(), 4);
    EXPECT_EQ(coloursOn(second.board), 3);
    int inertStages = 0;
    for (int number = 2; number <= Stage::kCount; ++number) {
        const Stage stage = shipped(number);
        // Stage 2 is not compared with stage 1, which lies outside this growth. From stage 3 on a
        // board may keep its size but never shrink.
        if (number > 2) {
            EXPECT_GE(stage.board.size(), shipped(number - 1).board.size()) << "stage " << number;
        }
        EXPECT_GE(stage.best, 3) << "stage " << number;
        EXPECT_LE(stage.best, 25) << "stage " << number;
        if (!stage.board.cellsOfColour(Colours::kInert).empty()) ++inertStages;
    }
    EXPECT_GT(inertStages, 10);
    for (int number = 90; number <= Stage::kCount; ++number) {
        EXPECT_GE(shipped(number).board.size(), 12) << "stage " << number;
        EXPECT_EQ(coloursOn(shipped(number).board), 5) << "stage " << number;
    }
}

// The reference player's chances on the shipped stages, measured with a seed of their own.
std::vector<double> shippedReferenceClears() {
    std::vector<Stage> stages;
    for (int number = 1; number <= Stage::kCount; ++number) stages.push_back(shipped(number));
    // Index 0 holds stage 1, so the chance for a stage is at its number minus one.
    std::vector<double> clears;
    for (const Stage& stage : stages)
        clears.push_back(StarChances::measure(Player::reference(), stage, 300, 77).clear());
    return clears;
}

// The bounds on both ends fix the level of difficulty, while the last two checks look at the whole
// curve for jumps between them. Changing the reference player moves these figures even when no
// stage file changes.
TEST(ShippedStages, DifficultyRisesSteadilyFromSureStagesToAHardButFairEnd) {
    const std::vector<double> clears = shippedReferenceClears();
    for (int number = 1; number <= 10; ++number) EXPECT_GE(clears[number - 1], 0.95) << "stage " << number;
    for (int number = 91; number <= 100; ++number) {
        EXPECT_GE(clears[number - 1], 0.10) << "stage " << number;
        EXPECT_LE(clears[number - 1], 0.45) << "stage " << number;
    }
    EXPECT_LT(StageCurve::meanChange(clears), 0.08);
    EXPECT_LE(StageCurve::spikes(clears).size(), 2u);
}

TEST(ShippedStages, OnAFewLaterStagesThePassesCostATapOverAFullFloodFill) {
    int costlier = 0;
    for (int number = 51; number <= Stage::kCount; ++number) {
        const Stage stage = shipped(number);
        const int fullFill = Solver(stage.board, number, Solver::kMaxStates, Solver::Growth::FullFill).solve().taps;
        // A full fill reaches at least as many blocks with each tap, so it can never need more
        // taps than the stage's best. A stage counts as costlier when the full fill needs strictly
        // fewer, for example 19 against 20.
        EXPECT_LE(fullFill, stage.best) << "stage " << number;
        costlier += fullFill < stage.best;
    }
    EXPECT_GE(costlier, 5);
}

TEST(ShippedStages, MapPinsWindFromSideToSide) {
    const std::vector<double> xs = SelectionMap::read((kShippedStages / "selection_map.plist").string(), Stage::kCount);
    int turns = 0;
    // A turn is a change of sign between two neighbouring steps. For 0.3, 0.7, 0.4 the steps are
    // 0.4 and -0.3, whose product is negative, so it counts. Two equal places make a step of zero
    // and no turn.
    for (std::size_t k = 2; k < xs.size(); ++k) turns += (xs[k] - xs[k - 1]) * (xs[k - 1] - xs[k - 2]) < 0;
    EXPECT_GE(turns, 8);
    // Turns alone could come from tiny wiggles around the middle, so the pins must also reach
    // towards both sides.
    EXPECT_LT(*std::min_element(xs.begin(), xs.end()), 0.3);
    EXPECT_GT(*std::max_element(xs.begin(), xs.end()), 0.7);
}

}  // namespace
