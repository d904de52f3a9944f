#pragma once

#include <cstdint>

#include "game/rules/Player.h"
#include "game/rules/Stage.h"

// How often a player earns three, two and one stars on a stage, by the game's star rule
// (StageRules): a clear in par taps gives three, in par + 1 two, in par + 2 one; any more is a
// failure.
struct StarChances {
    double three = 0;
    double two = 0;
    double one = 0;

    // The chance of one star or better.
    double clear() const { return three + two + one; }

    // Plays the stage that many times; the plays follow from seed, the stage number and the player.
    static StarChances measure(const Player& player, const Stage& stage, int plays, std::uint64_t seed);
};
