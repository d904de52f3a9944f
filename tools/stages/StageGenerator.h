#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "game/rules/Stage.h"

// Builds the game's 100 stages and the map's pin places from a seed; the same seed gives the
// same stages. Boards grow from 3 x 3 with three colours to 15 x 15 with five, some later
// stages have inert cells, and each par is the solver's proven minimum. Of many random
// candidates per stage the one kept is the one the reference player clears (one star or
// better) about as often as TargetCurve asks, with a par near a target that rises with the
// stage number. On a few later stages only boards where the game's passes cost a tap more
// than a full flood fill would are taken.
class StageGenerator {
public:
    static constexpr std::uint64_t kDefaultSeed = 1;

    explicit StageGenerator(std::uint64_t seed) : seed_(seed) {}

    Stage stage(int number) const;
    std::vector<double> mapPlaces() const;
    // Writes "1.plist" .. "100.plist" and "selection_map.plist" into dir, which must exist.
    // Stages are made by `jobs` threads at once; the files are the same for any number.
    void writeAll(const std::string& dir, int jobs) const;

private:
    struct Design {
        int size;
        int colourCount;
        int clumping;  // percent chance that a block copies its left or upper neighbour
        int inert;     // percent of blocks made inert, in mirrored pairs
        int targetPar;
        double targetChance;  // of a clear by the reference player
        bool passesMatter;    // the par must be above the full flood-fill par
    };

    struct Candidate {
        Stage stage;
        double miss;  // how far from the design; lower is better
    };

    static Design designFor(int number);
    static Stage tutorial();
    Board randomBoard(const Design& design, std::mt19937_64& random) const;
    static std::optional<Candidate> judge(Board board, int number, const Design& design, std::uint64_t playSeed);
    std::mt19937_64 randomFor(int number) const;

    std::uint64_t seed_;
};
