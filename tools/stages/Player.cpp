/*
 * Plays boards the way simulated players of different skill would, one tap at a time. For each
 * tap, play asks chooseColour, which tries every colour that would change the region, scores the
 * results and draws among the best. The random engine belongs to the caller and moves on with each
 * draw, so the same engine state, board and stage replay the same game.
 */
#include "tools/stages/Player.h"

#include <array>
#include <limits>

#include "game/rules/Colours.h"

namespace {

// Gives 0 to bound - 1; bound must be above zero because it divides.
int below(std::mt19937_64& random, int bound) { return static_cast<int>(random() % static_cast<std::uint64_t>(bound)); }

// The noisy players pick a random useful colour this often.
constexpr int kNoisePercent = 20;
// A look-ahead score packs the size after two taps above the size after one.
constexpr int kFollowUpWeight = CellSet::kCapacity + 1;
constexpr int kClears = std::numeric_limits<int>::max();

}  // namespace

// A player's id must equal its position here: code elsewhere uses the id as an index into lists
// built in this order.
const std::vector<Player>& Player::all() {
    static const std::vector<Player> players = {
        {0, "greedy", Strategy::Greedy, 0},
        {1, "look-ahead", Strategy::LookAhead, 0},
        {2, "noisy greedy", Strategy::Greedy, kNoisePercent},
        {3, "noisy look-ahead", Strategy::LookAhead, kNoisePercent},
    };
    return players;
}

const Player& Player::reference() { return all()[3]; }

// Returns the number of taps used, or 0 when maxTaps did not suffice; a win takes at least one
// tap, so the two cannot be confused. The board must not start out clear, as chooseColour needs a
// colour that still changes something.
int Player::play(const Board& board, int stage, int maxTaps, std::mt19937_64& random) const {
    CellSet region = board.startingRegion();
    for (int taps = 1; taps <= maxTaps; ++taps) {
        region = board.tap(region, stage, chooseColour(board, stage, region, random));
        if (board.isClear(region)) return taps;
    }
    return 0;
}

int Player::chooseColour(const Board& board, int stage, const CellSet& region, std::mt19937_64& random) const {
    std::array<int, Colours::kCount> useful{};
    std::array<int, Colours::kCount> best{};
    int usefulCount = 0;
    int bestCount = 0;
    int bestScore = -1;
    for (int colour = Colours::kFirst; colour <= Colours::kLast; ++colour) {
        // A colour whose cells are all in the region is skipped without the cost of a tap.
        if (board.cellsOfColour(colour).isSubsetOf(region)) continue;
        const CellSet after = board.tap(region, stage, colour);
        if (after == region) continue;
        useful[usefulCount++] = colour;
        const int value = score(board, stage, after);
        // A better score empties the list of ties before joining it: scores 9, 12, 12 leave the
        // last two colours in best.
        if (value > bestScore) {
            bestScore = value;
            bestCount = 0;
        }
        if (value == bestScore) best[bestCount++] = colour;
    }
    // The noise draw happens even for players without noise, so each choice takes two draws
    // whichever way it goes.
    if (below(random, 100) < noisePercent_) return useful[below(random, usefulCount)];
    return best[below(random, bestCount)];
}

// How good the region after a tap looks to this player; higher is better.
int Player::score(const Board& board, int stage, const CellSet& after) const {
    if (board.isClear(after)) return kClears;
    if (strategy_ == Strategy::Greedy) return after.count();
    int followUp = 0;
    for (int colour = Colours::kFirst; colour <= Colours::kLast; ++colour) {
        if (board.cellsOfColour(colour).isSubsetOf(after)) continue;
        followUp = std::max(followUp, board.tap(after, stage, colour).count());
    }
    // The count is smaller than the weight, so it only breaks ties: 30 cells after two taps beat
    // 29, whatever the first tap gave.
    return followUp * kFollowUpWeight + after.count();
}
