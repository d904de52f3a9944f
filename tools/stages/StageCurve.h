#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/rules/Stage.h"
#include "game/rules/StarChances.h"

// The stars the simulated players earn on each stage of a set, and two figures of how
// smoothly the difficulty rises, both taken from the reference player's chance of one star
// or better: the mean change between neighbouring stages, and the spikes.
class StageCurve {
public:
    // A spike is a stage whose chance is below each of its four neighbours' (two on each side,
    // fewer at the ends) and more than this below their mean.
    static constexpr double kSpikeDrop = 0.2;

    struct Row {
        int stage;
        int par;
        double target;                     // the reference player's designed chance of a clear
        std::vector<StarChances> chances;  // one per Player::all(), in that order
    };

    // The designed chance of a clear for a stage: TargetCurve's for the 100 stages.
    using Target = std::function<double(const Stage&)>;

    // Plays every stage `plays` times with each player; the same seed gives the same curve.
    // The work is shared among `jobs` threads, which does not change the result.
    static StageCurve measure(const std::vector<Stage>& stages, int plays, std::uint64_t seed, int jobs,
                              const Target& target = mapTarget);
    static double mapTarget(const Stage& stage);

    static double meanChange(const std::vector<double>& chances);
    // Indices into chances of the spikes.
    static std::vector<int> spikes(const std::vector<double>& chances);

    const std::vector<Row>& rows() const { return rows_; }
    std::vector<double> referenceClears() const;
    // One line per stage and a summary, as the curve command prints them.
    std::string table() const;

private:
    std::vector<Row> rows_;
};
