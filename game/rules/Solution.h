#pragma once

#include <cstdint>
#include <vector>

// The fewest taps that clear a board, one tap sequence of that length, and the work done.
struct Solution {
    int taps = 0;
    std::vector<int> colours;
    std::uint64_t statesExpanded = 0;
};
