/*
 * Estimates star chances by simulation: one generator, seeded from the seed, the stage number and
 * the player's id, runs through all the plays in turn, and the stars they earn are counted and
 * scaled to shares.
 */
#include "game/rules/StarChances.h"

#include <random>

#include "game/rules/StageRules.h"

StarChances StarChances::measure(const Player& player, const Stage& stage, int plays, std::uint64_t seed) {
    std::seed_seq sequence{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32),
                           static_cast<std::uint32_t>(stage.number), static_cast<std::uint32_t>(player.id())};
    std::mt19937_64 random(sequence);
    int counts[StageRules::kMaxStars + 1] = {};  // plays by stars earned
    Player::Memo memo;
    for (int k = 0; k < plays; ++k) {
        const int taps = player.play(stage.board, stage.number, StageRules::targetTurns(stage.best), random, memo);
        // Zero taps count as a failure here, since starsForTurns would give 3 stars for 0 turns.
        ++counts[taps == 0 ? 0 : StageRules::starsForTurns(stage.best, taps)];
    }
    const double share = plays > 0 ? 1.0 / plays : 0;
    return {counts[3] * share, counts[2] * share, counts[1] * share};
}
