/*
 * Plays a board by repeated choices: play() looks up or works out the colours worth tapping in the
 * current region, picks one at random and taps it, until the board is clear or the taps run out.
 * choicesIn() tries the colours on a region and ranks the results by score(). Chance enters in the
 * pick and not in the ranking, which is why the ranking can be kept in the memo for later plays.
 */
#include "game/rules/Player.h"

#include <limits>

#include "game/rules/Colours.h"

namespace {

// bound must be at least 1. The engine's output is fixed by the C++ standard, unlike that of
// std::uniform_int_distribution, so a seed gives the same draws with any standard library.
int below(std::mt19937_64& random, int bound) { return static_cast<int>(random() % static_cast<std::uint64_t>(bound)); }

// The noisy players pick a random useful colour this often.
constexpr int kNoisePercent = 20;
// A look-ahead score packs the size after two taps above the size after one.
constexpr int kFollowUpWeight = CellSet::kCapacity + 1;
// No int is higher, so a tap that clears the board is among the best.
constexpr int kClears = std::numeric_limits<int>::max();

}  // namespace

const std::vector<Player>& Player::all() {
    static const std::vector<Player> players = {
        {0, "greedy", Strategy::Greedy, 0},
        {1, "look-ahead", Strategy::LookAhead, 0},
        {2, "noisy greedy", Strategy::Greedy, kNoisePercent},
        {3, "noisy look-ahead", Strategy::LookAhead, kNoisePercent},
    };
    return players;
}

// Picks by position: reordering the list in all() changes the reference player.
const Player& Player::reference() { return all()[3]; }

int Player::play(const Board& board, int stage, int maxTaps, std::mt19937_64& random, Memo& memo) const {
    CellSet region = board.startingRegion();
    for (int taps = 1; taps <= maxTaps; ++taps) {
        auto found = memo.find(region);
        if (found == memo.end()) found = memo.emplace(region, choicesIn(board, stage, region)).first;
        const Choices& choices = found->second;
        if (choices.usefulCount == 0) return 0;  // walled-off blocks: the board cannot be cleared
        // The draw is 0 to 99, so 20 percent means 0 to 19, and 0 percent is never noisy.
        const bool noisy = below(random, 100) < noisePercent_;
        const int colour =
            noisy ? choices.useful[below(random, choices.usefulCount)] : choices.best[below(random, choices.bestCount)];
        region = board.tap(region, stage, colour);
        if (board.isClear(region)) return taps;
    }
    return 0;
}

Player::Choices Player::choicesIn(const Board& board, int stage, const CellSet& region) const {
    Choices choices{};
    // Below every score, so the first useful colour sets a best one and bestCount is at least 1
    // whenever usefulCount is.
    int bestScore = -1;
    for (int colour = Colours::kFirst; colour <= Colours::kLast; ++colour) {
        if (board.cellsOfColour(colour).isSubsetOf(region)) continue;
        const CellSet after = board.tap(region, stage, colour);
        if (after == region) continue;
        choices.useful[choices.usefulCount++] = static_cast<std::uint8_t>(colour);
        const int value = score(board, stage, after);
        if (value > bestScore) {
            bestScore = value;
            // Drops the weaker colours; the next test then adds this one. Scores of 12, 15 and 15
            // leave the second and third colours.
            choices.bestCount = 0;
        }
        if (value == bestScore) choices.best[choices.bestCount++] = static_cast<std::uint8_t>(colour);
    }
    return choices;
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
    // The count stays below the weight, so it merely breaks ties: a follow-up of 30 after 10 beats
    // 29 after 20.
    return followUp * kFollowUpWeight + after.count();
}
