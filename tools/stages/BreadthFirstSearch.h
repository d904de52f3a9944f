#pragma once

#include <cstddef>

#include "game/rules/Board.h"
#include "game/rules/Solution.h"

// The fewest taps found the plain way: every colour tried from every region, level by level,
// with no bound and no pruning beyond dropping regions already seen. A reference for Solver.
class BreadthFirstSearch {
public:
    // The board must have every block reachable from the top-left block.
    BreadthFirstSearch(const Board& board, int stage, std::size_t maxStates);

    // Throws SearchLimitError once more than maxStates distinct regions are met.
    Solution solve() const;

private:
    const Board& board_;
    int stage_;
    std::size_t maxStates_;
};
