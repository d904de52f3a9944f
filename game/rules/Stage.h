#pragma once

#include <vector>

#include "game/rules/Board.h"

// One stage as its file holds it: the stage number of its root key, the board, its par and
// a line of par taps (colour codes) that clears it, empty when the file has none.
struct Stage {
    static constexpr int kCount = 100;  // the game has stages 1 to 100

    int number;
    Board board;
    int best;
    std::vector<int> line;
};
