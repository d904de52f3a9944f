#pragma once
#include <algorithm>

// The fewest turns a stage has been cleared in, kept per stage beside its stars.
class BestTurns {
public:
    BestTurns() = delete;

    // The fewest turns after a clear in turns, from the stored value (0, or anything not
    // above 0, when none is known yet).
    static int afterClear(int stored, int turns) { return stored > 0 ? std::min(stored, turns) : turns; }
};
