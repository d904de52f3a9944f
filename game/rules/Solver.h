#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "game/rules/Board.h"
#include "game/rules/CellSet.h"
#include "game/rules/LowerBound.h"
#include "game/rules/Solution.h"
#include "game/rules/StateTable.h"

// The exact fewest taps that clear a board, found by A* over regions.
//
// A state is the region alone (see RegionCells). The bound of LowerBound never overestimates,
// so the first cleared region taken from the queue is reached by a shortest tap sequence.
// A tap that takes in every remaining block of its colour is played alone: whatever an
// optimal sequence does next, the region after that tap contains the one the sequence
// reaches by then, up to and including its own tap of that colour, and a larger region
// never grows less.
class Solver {
public:
    static constexpr std::size_t kMaxStates = 20'000'000;

    // How a tap grows the region: the game's passes, or a full flood fill (for comparison).
    enum class Growth { Passes, FullFill };

    // The board must have every block reachable from the top-left block.
    Solver(const Board& board, int stage, std::size_t maxStates = kMaxStates, Growth growth = Growth::Passes);

    // Throws SearchLimitError when the proof would need more than maxStates states.
    Solution solve();

private:
    struct Node {
        std::uint32_t parent;
        std::uint16_t taps;
        std::uint16_t bound;
        std::uint8_t colour;
        bool expanded;
    };

    void add(const CellSet& region, std::uint32_t parent, int taps, int bound, int colour);
    void expand(std::uint32_t id);
    int childrenOf(const CellSet& region, std::array<CellSet, Colours::kCount>& children,
                   std::array<int, Colours::kCount>& colours) const;
    Solution solutionEndingAt(std::uint32_t id) const;
    CellSet startingRegion() const;
    CellSet tap(const CellSet& region, int colour) const;

    const Board& board_;
    int stage_;
    std::size_t maxStates_;
    Growth growth_;
    LowerBound lowerBound_;
    StateTable states_;
    std::vector<Node> nodes_;
    std::vector<std::vector<std::uint32_t>> open_;  // open_[f]: ids with taps + bound = f
    std::size_t lowestOpen_ = 0;                    // no open_[f] below this holds an id
    std::uint64_t expandedCount_ = 0;
};
