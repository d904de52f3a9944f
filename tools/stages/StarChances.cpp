/*
 * Estimates a player's star chances by playing a stage repeatedly with a generator seeded from the
 * seed, stage and player, so the order in which pairs are measured does not matter.
 */
#include "tools/stages/StarChances.h"

#include <random>

StarChances StarChances::measure(const Player& player, const Stage& stage, int plays, std::uint64_t seed) {
    std::seed_seq sequence{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32),
                           static_cast<std::uint32_t>(stage.number), static_cast<std::uint32_t>(player.id())};
    std::mt19937_64 random(sequence);
    int counts[3] = {0, 0, 0};  // clears in par, par + 1 and par + 2 taps
    for (int k = 0; k < plays; ++k) {
        const int taps = player.play(stage.board, stage.number, stage.best + 2, random);
        // With a par of 5, 6 taps count in counts[1]; a result below par counts nowhere.
        if (taps >= stage.best) ++counts[taps - stage.best];
    }
    const double share = plays > 0 ? 1.0 / plays : 0;
    return {counts[0] * share, counts[1] * share, counts[2] * share};
}
