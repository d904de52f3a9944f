/*
 * Holds a square board of colour codes and works out how a region of cells grows as colours are
 * tapped. The constructor checks its input and indexes the cells by colour. startingRegion and tap
 * then pair the colours with a CellSet in a RegionCells, let FloodRule apply the rules to it and
 * return the set.
 */
#include "tools/stages/Board.h"

#include <stdexcept>

#include "game/rules/FloodRule.h"
#include "tools/stages/RegionCells.h"

Board::Board(int size, std::vector<std::uint8_t> colours) : size_(size), colours_(std::move(colours)) {
    // The size is checked first, so the product below is taken only for a size within the limits.
    if (size < kMinSize || size > StageRules::kMaxSize) throw std::invalid_argument("board size out of range");
    if (static_cast<int>(colours_.size()) != size * size) throw std::invalid_argument("board needs size * size colours");
    // The codes index cellsOfColour_ in the next loop, so a code above kLast has to be refused
    // before it. The codes are unsigned and need no lower check.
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

// The region comes in by value, so callers can try several colours from one region and keep the
// original.
CellSet Board::tap(CellSet region, int stage, int colour) const {
    RegionCells cells(colours_.data(), region);
    FloodRule::tap(cells, size_, stage, colour);
    return region;
}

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
                // Marking a cell when it is pushed, not when it is popped, keeps it from entering
                // the stack twice.
                reached.insert(j);
                stack.push_back(j);
            }
        };
        // The edge tests stop a step from wrapping round: if size_ were 5, cell 4 would end row 0,
        // and i + 1 would be the first cell of row 1.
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
