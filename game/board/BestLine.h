#pragma once
#include <optional>
#include <vector>

#include "engine/base/Value.h"

// The proven best line of a stage: the colour codes (1..5) of its taps in order, read from the
// key "line" of the stage's dictionary. A usable line has as many taps as the stage's par and
// clears the board on its last tap, not before.
class BestLine {
public:
    BestLine() = delete;

    // nullopt when the stage has no line (a file of the first format, quietly) or no usable one
    // (with a log line naming the stage, once per stage and problem).
    static std::optional<std::vector<int>> read(const engine::ValueMap& stage, int number);
};
