#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/rules/Board.h"
#include "game/rules/CellSet.h"
#include "game/rules/Colours.h"

// A simulated player: picks each tap by a simple rule, as a person might, under the game's
// own flood rule. Greedy takes the tap that grows the region most; look-ahead the tap whose
// best follow-up grows it most. Ties are broken at random. A noisy player, some of the time,
// taps any colour that grows the region instead.
class Player {
public:
    enum class Strategy { Greedy, LookAhead };

    // The colours a player weighs in one region: those that grow it, and the best of them.
    struct Choices {
        std::array<std::uint8_t, Colours::kCount> useful;
        std::array<std::uint8_t, Colours::kCount> best;
        int usefulCount;
        int bestCount;
    };
    struct RegionHash {
        std::size_t operator()(const CellSet& region) const { return region.hash(); }
    };
    // The choices already worked out, by region, for one player on one board and stage. Plays
    // of the same board meet the same regions again and again; the choices depend on the
    // region alone.
    using Memo = std::unordered_map<CellSet, Choices, RegionHash>;

    Player(int id, std::string name, Strategy strategy, int noisePercent)
        : id_(id), name_(std::move(name)), strategy_(strategy), noisePercent_(noisePercent) {}

    // The players every curve is measured with, and the one the stages are designed for.
    static const std::vector<Player>& all();
    static const Player& reference();

    int id() const { return id_; }
    const std::string& name() const { return name_; }

    // The taps this player takes to clear the board, or 0 when it is not clear after maxTaps
    // (or can never be). memo must only ever be used with this player, board and stage.
    int play(const Board& board, int stage, int maxTaps, std::mt19937_64& random, Memo& memo) const;

private:
    Choices choicesIn(const Board& board, int stage, const CellSet& region) const;
    int score(const Board& board, int stage, const CellSet& after) const;

    int id_;
    std::string name_;
    Strategy strategy_;
    int noisePercent_;
};
