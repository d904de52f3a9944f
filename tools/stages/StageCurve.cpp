/*
 * Measures how each simulated player fares on each stage and turns the figures into a report.
 * measure shares the stages among threads and fills one row per stage. table prints those rows,
 * then sums up the reference player's clear chances with meanChange, spikes and the range at both
 * ends of the game. Rows and chances are found by position, so their order must match the stages
 * given and Player::all().
 */
#include "tools/stages/StageCurve.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <thread>

#include "tools/stages/TargetCurve.h"

namespace {
// Looks two stages to either side, which makes the four neighbours named in the report.
constexpr int kSpikeReach = 2;
}  // namespace

double StageCurve::mapTarget(const Stage& stage) { return TargetCurve::clearChance(stage.number); }

StageCurve StageCurve::measure(const std::vector<Stage>& stages, int plays, std::uint64_t seed, int jobs,
                               const Target& target) {
    StageCurve curve;
    // All rows exist before a thread starts, so workers fill separate rows without a lock and the
    // vector does not move under them. The result keeps the order of stages, whichever thread
    // finishes first.
    curve.rows_.resize(stages.size());
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        // The atomic next++ returns the old value, so no two workers get the same stage. Each
        // worker stops at its first index past the end.
        for (std::size_t k = next++; k < stages.size(); k = next++) {
            Row& row = curve.rows_[k];
            row.stage = stages[k].number;
            row.par = stages[k].best;
            // Several threads may call target at the same time, so it must not change shared state
            // without its own locking.
            row.target = target(stages[k]);
            for (const Player& player : Player::all())
                row.chances.push_back(StarChances::measure(player, stages[k], plays, seed));
        }
    };
    std::vector<std::thread> threads;
    // The calling thread works too, so jobs 4 starts three threads, and jobs 1 or less does
    // everything here.
    for (int j = 1; j < jobs; ++j) threads.emplace_back(work);
    work();
    // The workers use local variables by reference, so all must finish before this function
    // returns.
    for (std::thread& thread : threads) thread.join();
    return curve;
}

// Averages the size of the steps, whether up or down: 0.9, 0.7, 0.8 gives (0.2 + 0.1) / 2 = 0.15.
// Fewer than two values have no step and give 0.
double StageCurve::meanChange(const std::vector<double>& chances) {
    if (chances.size() < 2) return 0;
    double total = 0;
    for (std::size_t k = 1; k < chances.size(); ++k) total += std::abs(chances[k] - chances[k - 1]);
    return total / static_cast<double>(chances.size() - 1);
}

// Returns positions in the list, not stage numbers. With neighbours 0.8, 0.9, 0.7 and 0.8, a value
// must be below 0.7 and also more than kSpikeDrop below their mean of 0.8.
std::vector<int> StageCurve::spikes(const std::vector<double>& chances) {
    std::vector<int> found;
    const int count = static_cast<int>(chances.size());
    for (int k = 0; k < count; ++k) {
        double sum = 0;
        int neighbours = 0;
        bool belowEach = true;
        // The window is cut at the ends, so the first stage is compared with at most two others. A
        // lone stage has no neighbours, and the count test below then prevents a division by zero.
        for (int j = std::max(0, k - kSpikeReach); j <= std::min(count - 1, k + kSpikeReach); ++j) {
            if (j == k) continue;
            sum += chances[j];
            ++neighbours;
            belowEach = belowEach && chances[k] < chances[j];
        }
        if (neighbours > 0 && belowEach && chances[k] < sum / neighbours - kSpikeDrop) found.push_back(k);
    }
    return found;
}

std::vector<double> StageCurve::referenceClears() const {
    std::vector<double> clears;
    for (const Row& row : rows_) clears.push_back(row.chances[Player::reference().id()].clear());
    return clears;
}

std::string StageCurve::table() const {
    std::string text = "stage par";
    char cell[96];
    for (const Player& player : Player::all()) {
        std::snprintf(cell, sizeof cell, " | %-16s 3*   2*   1*  ", player.name().c_str());
        text += cell;
    }
    text += " | target\n";
    for (const Row& row : rows_) {
        std::snprintf(cell, sizeof cell, "%5d %3d", row.stage, row.par);
        text += cell;
        for (const StarChances& chances : row.chances) {
            // The blank 16-wide field fills the space the player's name takes in the heading, so
            // the figures line up under their stars.
            std::snprintf(cell, sizeof cell, " | %16s %.2f %.2f %.2f", "", chances.three, chances.two, chances.one);
            text += cell;
        }
        std::snprintf(cell, sizeof cell, " | %.2f\n", row.target);
        text += cell;
    }

    const std::vector<double> clears = referenceClears();
    std::snprintf(cell, sizeof cell, "reference player: %s; its chance of one star or better:\n",
                  Player::reference().name().c_str());
    text += cell;
    std::snprintf(cell, sizeof cell, "mean change per stage: %.3f\n", meanChange(clears));
    text += cell;
    const std::vector<int> found = spikes(clears);
    std::snprintf(cell, sizeof cell, "spikes (a stage %.2f below the mean of its four neighbours and below each): %zu",
                  kSpikeDrop, found.size());
    text += cell;
    for (int k : found) text += " " + std::to_string(rows_[k].stage);
    text += "\n";
    for (const auto& [first, last] : {std::pair{1, 10}, std::pair{91, 100}}) {
        // The bounds start the wrong way round, so lowest stays above highest if the curve has no
        // stage in this range, and the line is left out.
        double lowest = 1;
        double highest = 0;
        for (std::size_t k = 0; k < rows_.size(); ++k) {
            if (rows_[k].stage < first || rows_[k].stage > last) continue;
            lowest = std::min(lowest, clears[k]);
            highest = std::max(highest, clears[k]);
        }
        if (lowest > highest) continue;
        std::snprintf(cell, sizeof cell, "stages %d-%d: from %.3f to %.3f\n", first, last, lowest, highest);
        text += cell;
    }
    for (const Player& player : Player::all()) {
        int cleared = 0;
        // The comparison adds 1 for a stage with a clear chance above zero; the report prints the
        // remaining stages.
        for (const Row& row : rows_) cleared += row.chances[player.id()].clear() > 0;
        std::snprintf(cell, sizeof cell, "%s never clears %zu of %zu stages\n", player.name().c_str(),
                      rows_.size() - cleared, rows_.size());
        text += cell;
    }
    return text;
}
