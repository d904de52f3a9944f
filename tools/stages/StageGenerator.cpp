#include "tools/stages/StageGenerator.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <thread>

#include "game/rules/Colours.h"
#include "game/rules/Player.h"
#include "game/rules/SearchLimitError.h"
#include "game/rules/Solver.h"
#include "game/rules/StarChances.h"
#include "game/rules/Tutorial.h"
#include "tools/stages/SelectionMap.h"
#include "tools/stages/StageFile.h"
#include "tools/stages/TargetCurve.h"

namespace {

// Candidates tried per stage at most; the first that misses the design by no more than
// kCloseEnough wins, else the closest. Few random boards make the passes cost a tap, so the
// stages that need one try many more.
constexpr int kCandidates = 400;
constexpr int kCandidatesWherePassesMatter = 3000;
constexpr double kCloseEnough = 0.03;
// Each tap of par beyond one away from the target counts as much as this much chance of a clear.
constexpr double kMissPerTap = 0.02;
// No stage is over in fewer taps.
constexpr int kMinPar = 3;
// Each candidate's clear chance is first guessed from a few plays; one far from the target
// is dropped before the many plays that measure it.
constexpr int kGuessPlays = 40;
constexpr double kGuessTolerance = 0.2;
constexpr int kPlays = 200;
// The clumping of each candidate varies this much either way around the design's.
constexpr int kClumpingSpread = 8;
// Candidates whose proof needs more states are skipped, so every stage is quick to check.
constexpr std::size_t kMaxProofStates = 20'000;
// Stages whose boards make the passes cost a tap over a full flood fill.
constexpr int kPassesMatterStages[] = {58, 67, 76, 85, 94};

int below(std::mt19937_64& random, int bound) { return static_cast<int>(random() % static_cast<std::uint64_t>(bound)); }

// The first stage, which the guide plays green, blue, orange, red, green: bands running down
// to the right, each one tap further from the purple top-left block than the one before.
constexpr int kTutorialSize = 5;
constexpr std::uint8_t kTutorialBlocks[kTutorialSize * kTutorialSize] = {
    5, 3, 3, 4, 4, 3, 3, 4, 4, 2, 3, 4, 4, 2, 1, 4, 4, 2, 1, 1, 4, 2, 1, 1, 3,
};
constexpr int kTutorialPar = 5;

}  // namespace

Stage StageGenerator::tutorial() {
    return Stage{1,
                 Board(kTutorialSize, {std::begin(kTutorialBlocks), std::end(kTutorialBlocks)}),
                 kTutorialPar,
                 {Tutorial::kGuidedTaps.begin(), Tutorial::kGuidedTaps.end()}};
}

// The difficulty curve: sizes step up every few stages, colours go from three to five,
// clumping keeps the par of large boards moderate, every third stage from 30 has holes.
StageGenerator::Design StageGenerator::designFor(int number) {
    static constexpr int kFirstStageOfSize[][2] = {{2, 3},   {3, 4},   {6, 5},   {11, 6},  {18, 7},  {26, 8}, {35, 9},
                                                   {45, 10}, {56, 11}, {68, 12}, {78, 13}, {88, 14}, {96, 15}};
    Design design{};
    for (const auto& [first, size] : kFirstStageOfSize) {
        if (number >= first) design.size = size;
    }
    design.colourCount = number <= 5 ? 3 : number <= 19 ? 4 : 5;
    design.clumping = number <= 75 ? std::min(25, number / 3) : 25 - (number - 75) / 2;
    design.inert = number >= 30 && number % 3 == 0 ? 6 + number % 7 : 0;
    const double progress = (number - 2) / 98.0;
    // A gentle rise with a breather at the start of every ten stages.
    const int breather = number % 10 == 1 ? -2 : 0;
    design.targetPar = static_cast<int>(std::lround(3 + 17 * std::pow(progress, 0.85))) + breather;
    design.targetPar = std::max(design.targetPar, 3);
    design.targetChance = TargetCurve::clearChance(number);
    design.passesMatter = std::find(std::begin(kPassesMatterStages), std::end(kPassesMatterStages), number) !=
                          std::end(kPassesMatterStages);
    return design;
}

std::mt19937_64 StageGenerator::randomFor(int number) const {
    std::seed_seq sequence{static_cast<std::uint32_t>(seed_), static_cast<std::uint32_t>(seed_ >> 32),
                           static_cast<std::uint32_t>(number)};
    return std::mt19937_64(sequence);
}

Board StageGenerator::randomBoard(const Design& design, std::mt19937_64& random) const {
    std::vector<int> palette(Colours::kCount);
    std::iota(palette.begin(), palette.end(), Colours::kFirst);
    for (int k = Colours::kCount - 1; k > 0; --k) std::swap(palette[k], palette[below(random, k + 1)]);
    palette.resize(design.colourCount);

    const int n = design.size;
    std::vector<std::uint8_t> colours(n * n);
    for (int i = 0; i < n * n; ++i) {
        const bool hasLeft = i % n > 0;
        const bool hasUp = i >= n;
        int colour = palette[below(random, design.colourCount)];
        if ((hasLeft || hasUp) && below(random, 100) < design.clumping) {
            const bool fromLeft = hasLeft && (!hasUp || below(random, 2) == 0);
            colour = colours[fromLeft ? i - 1 : i - n];
        }
        colours[i] = static_cast<std::uint8_t>(colour);
    }
    const int pairs = n * n * design.inert / 200;
    for (int k = 0; k < pairs; ++k) {
        const int row = 1 + below(random, n - 1);
        const int column = below(random, n);
        colours[row * n + column] = Colours::kInert;
        colours[row * n + (n - 1 - column)] = Colours::kInert;
    }
    return Board(n, std::move(colours));
}

// The candidate with its miss, or nullopt when the board cannot be a stage of this design.
std::optional<StageGenerator::Candidate> StageGenerator::judge(Board board, int number, const Design& design,
                                                               std::uint64_t playSeed) {
    if (!board.everyBlockReachable()) return std::nullopt;
    int colourCount = 0;
    for (int colour = Colours::kFirst; colour <= Colours::kLast; ++colour)
        colourCount += !board.cellsOfColour(colour).empty();
    if (colourCount != design.colourCount) return std::nullopt;
    Solution solution;
    try {
        solution = Solver(board, number, kMaxProofStates).solve();
        if (design.passesMatter &&
            Solver(board, number, kMaxProofStates, Solver::Growth::FullFill).solve().taps >= solution.taps) {
            return std::nullopt;
        }
    } catch (const SearchLimitError&) {
        return std::nullopt;
    }
    if (solution.taps < kMinPar) return std::nullopt;
    Stage stage{number, std::move(board), solution.taps, std::move(solution.colours)};
    const Player& player = Player::reference();
    double chance = StarChances::measure(player, stage, kGuessPlays, playSeed).clear();
    if (std::abs(chance - design.targetChance) <= kGuessTolerance) {
        chance = StarChances::measure(player, stage, kPlays, playSeed).clear();
    }
    const int tapsOff = std::max(0, std::abs(stage.best - design.targetPar) - 1);
    return Candidate{std::move(stage), std::abs(chance - design.targetChance) + kMissPerTap * tapsOff};
}

Stage StageGenerator::stage(int number) const {
    if (number < 1 || number > Stage::kCount) throw std::invalid_argument("no such stage");
    if (number == 1) return tutorial();
    const Design design = designFor(number);
    std::mt19937_64 random = randomFor(number);
    std::optional<Candidate> closest;
    const int candidates = design.passesMatter ? kCandidatesWherePassesMatter : kCandidates;
    for (int attempt = 0; attempt < candidates; ++attempt) {
        Design varied = design;
        varied.clumping = std::max(0, design.clumping + below(random, 2 * kClumpingSpread + 1) - kClumpingSpread);
        Board board = randomBoard(varied, random);
        const std::uint64_t playSeed = random();
        std::optional<Candidate> candidate = judge(std::move(board), number, design, playSeed);
        if (candidate && (!closest || candidate->miss < closest->miss)) closest = std::move(candidate);
        if (closest && closest->miss <= kCloseEnough) break;
    }
    if (!closest) throw std::runtime_error("no board found for stage " + std::to_string(number));
    return closest->stage;
}

// A path that swings from side to side, a little unevenly, within the allowed band.
std::vector<double> StageGenerator::mapPlaces() const {
    std::mt19937_64 random = randomFor(0);
    std::vector<double> xs;
    const double middle = (SelectionMap::kMinX + SelectionMap::kMaxX) / 2;
    for (int k = 0; k < Stage::kCount; ++k) {
        const double swing = 0.26 * std::sin(k * 0.55);
        const double jitter = (below(random, 9) - 4) / 100.0;
        xs.push_back(std::clamp(middle + swing + jitter, SelectionMap::kMinX, SelectionMap::kMaxX));
    }
    return xs;
}

void StageGenerator::writeAll(const std::string& dir, int jobs) const {
    const std::filesystem::path folder(dir);
    // The largest boards first, so that no thread is left with a long one at the end.
    std::atomic<int> next{Stage::kCount};
    const auto work = [&] {
        for (int number = next--; number >= 1; number = next--) {
            StageFile::write((folder / (std::to_string(number) + ".plist")).string(), stage(number));
        }
    };
    std::vector<std::thread> threads;
    for (int j = 1; j < jobs; ++j) threads.emplace_back(work);
    work();
    for (std::thread& thread : threads) thread.join();
    SelectionMap::write((folder / "selection_map.plist").string(), mapPlaces());
}
