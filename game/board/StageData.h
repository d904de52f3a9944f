#pragma once
#include <optional>
#include <vector>

#include "engine/base/Value.h"

// The board of one stage as read from its dictionary: the side N and the N x N colour codes,
// row by row from the top-left (key k = row * N + column + 1).
class StageData {
public:
    static constexpr int kMaxSize = 20;
    static constexpr int kMaxColour = 5;

    // nullopt, with a log line naming the stage and the key, when no board can be made:
    // no "size", a size outside 1..kMaxSize, or an inert top-left cell (the region starts
    // there). A missing cell or a colour outside 0..kMaxColour becomes an inert cell.
    static std::optional<StageData> fromDictionary(const engine::ValueMap& stage, int number);

    int size() const { return _size; }
    int colourAt(int index) const { return _colours[index]; }

private:
    int _size = 0;
    std::vector<int> _colours;
};
