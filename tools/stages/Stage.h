#pragma once

#include "tools/stages/Board.h"

// One stage as its file holds it: the stage number of its root key, the board and its par.
struct Stage {
    static constexpr int kCount = 100;  // the game has stages 1 to 100

    int number;
    Board board;
    int best;
};
