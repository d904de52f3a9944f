/*
 * Validates a board once, on construction, and indexes its cells by colour for the region queries.
 * tap() plays the game's own rule through FloodRule, limited to the stage's passes, while
 * fillTap() and everyBlockReachable() walk the neighbours with a stack. Regions are taken by value
 * and returned, so the caller's set stays as it was.
 */
#include "game/rules/Board.h"

#include <stdexcept>

#include "game/rules/FloodRule.h"
#include "game/rules/RegionCells.h"

Board::Board(int size, std::vector<std::uint8_t> colours) : size_(size), colours_(std::move(colours)) {
    // CellSet::insert() checks no bounds, so the size must be limited before any cell index is
    // stored.
    if (size < kMinSize || size > StageRules::kMaxSize) throw std::invalid_argument("board size out of range");
    if (static_cast<int>(colours_.size()) != size * size)
        throw std::invalid_argument("board needs size * size colours");
    // The codes index cellsOfColour_ below, so one above 5 would reach past the array.
    for (std::uint8_t colour : colours_) {
        if (colour > Colours::kLast) throw std::invalid_argument("colour code out of range");
    }
    for (int i = 0; i < cellCount(); ++i) {
        cellsOfColour_[colours_[i]].insert(i);
        if (colours_[i] != Colours::kInert) blocks_.insert(i);
    }
}

CellSet Board::startingRegion() const {
    CellSet region;
    RegionCells cells(colours_.data(), region);
    FloodRule::markStartingRegion(cells, size_);
    return region;
}

// The passes of FloodRule::tap, ending early once one adds nothing: the region is the whole
// state, so every pass after it would find the same region and add nothing too.
CellSet Board::tap(CellSet region, int stage, int colour) const {
    RegionCells cells(colours_.data(), region);
    const int passes = FloodRule::passesForTap(stage, colour);
    for (int k = 0; k < passes; ++k) {
        const CellSet before = region;
        FloodRule::pass(cells, size_, colour);
        if (region == before) break;
    }
    return region;
}

CellSet Board::fillTap(CellSet region, int colour) const {
    const CellSet& ofColour = cellsOfColour_[colour];
    std::vector<int> stack;
    region.forEach([&](int i) { stack.push_back(i); });
    while (!stack.empty()) {
        const int i = stack.back();
        stack.pop_back();
        const auto visit = [&](int j) {
            if (ofColour.contains(j) && !region.contains(j)) {
                // Marked before it is pushed, so a cell enters the stack once and the walk ends.
                region.insert(j);
                stack.push_back(j);
            }
        };
        // The column tests stop a step from wrapping into the next row: on a board of side 8, cell
        // 7 ends row 0 and cell 8 starts row 1.
        if (i % size_ < size_ - 1) visit(i + 1);
        if (i % size_ > 0) visit(i - 1);
        if (i >= size_) visit(i - size_);
        if (i < cellCount() - size_) visit(i + size_);
    }
    return region;
}

// Walks from cell 0 through blocks of whatever colour, with inert cells as walls. On a 2 x 2 board
// of codes 1, 0, 0, 2 the last cell touches only inert ones, so the answer is false.
bool Board::everyBlockReachable() const {
    if (colours_[0] == Colours::kInert) return false;
    CellSet reached;
    std::vector<int> stack = {0};
    reached.insert(0);
    while (!stack.empty()) {
        const int i = stack.back();
        stack.pop_back();
        const int row = i / size_;
        const int column = i % size_;
        const auto visit = [&](int j) {
            if (colours_[j] != Colours::kInert && !reached.contains(j)) {
                reached.insert(j);
                stack.push_back(j);
            }
        };
        if (column < size_ - 1) visit(i + 1);
        if (column > 0) visit(i - 1);
        if (row > 0) visit(i - size_);
        if (row < size_ - 1) visit(i + size_);
    }
    for (int i = 0; i < cellCount(); ++i) {
        if (colours_[i] != Colours::kInert && !reached.contains(i)) return false;
    }
    return true;
}
