#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "game/rules/CellSet.h"
#include "game/rules/Colours.h"
#include "game/rules/StageRules.h"

// An N x N board of colour codes, cells numbered row * N + column from the top-left,
// and the flood rule played on it with the region held as a bit set.
class Board {
public:
    static constexpr int kMinSize = 2;

    // colours holds size * size codes from 0 to 5; size is within kMinSize..StageRules::kMaxSize.
    Board(int size, std::vector<std::uint8_t> colours);

    int size() const { return size_; }
    int cellCount() const { return size_ * size_; }
    int colourAt(int i) const { return colours_[i]; }

    // The region of the new board: the top-left block and what three passes of its colour reach.
    CellSet startingRegion() const;
    // The region after one tap of colour on the given stage.
    CellSet tap(CellSet region, int stage, int colour) const;
    // The same tap in the full flood-fill game: every block of colour connected to the region
    // through that colour joins, however far. Used to tell where the passes cost a tap.
    CellSet fillTap(CellSet region, int colour) const;
    bool isClear(const CellSet& region) const { return blocks_.isSubsetOf(region); }
    // The cells of one colour code.
    const CellSet& cellsOfColour(int colour) const { return cellsOfColour_[colour]; }

    // Every block of a colour is joined to the top-left block through blocks of a colour.
    bool everyBlockReachable() const;

    friend bool operator==(const Board&, const Board&) = default;

private:
    int size_;
    std::vector<std::uint8_t> colours_;
    CellSet blocks_;  // every cell whose colour is not 0
    std::array<CellSet, Colours::kLast + 1> cellsOfColour_;
};
