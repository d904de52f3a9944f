#pragma once
#include <optional>
#include <vector>

#include "engine/base/Value.h"
#include "game/rules/Play.h"

// The board of one stage as read from its dictionary: the side N, the N x N colour codes,
// row by row from the top-left (key k = row * N + column + 1), and the par B ("best").
// Every value is read as text and must be a whole decimal number.
class StageData {
public:
    // nullopt, with a log line naming the stage and the key, when no board can be made:
    // no "size", a size outside 1..StageRules::kMaxSize, an inert top-left cell (the region starts
    // there) or no par within 1..StageRules::kMaxBest. A missing cell, one that is not a number or a
    // colour outside 0..Colours::kLast becomes an inert cell, also with a log line.
    static std::optional<StageData> fromDictionary(const engine::ValueMap& stage, int number);
    // The stage's par, or nullopt (logged) when it is missing or not within 1..StageRules::kMaxBest.
    static std::optional<int> readBest(const engine::ValueMap& stage, int number);

    int size() const { return _size; }
    int colourAt(int index) const { return _colours[index]; }
    int best() const { return _best; }
    // The values a play of the stage starts from.
    Play::Board board(int stage) const { return {stage, _size, _colours, _best}; }

private:
    int _size = 0;
    std::vector<int> _colours;
    int _best = 0;
};
