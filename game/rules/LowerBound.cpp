/*
 * Splits the board, once in the constructor, into connected areas of one colour and a graph of
 * which areas touch; taps() then measures a region against that graph without changing it.
 * findAreas must run before linkNeighbours, which reads the area number of the cells. A query
 * walks outwards from the region breadth first, notes the colours met at each distance, and turns
 * them into the bound from the farthest distance inwards.
 */
#include "game/rules/LowerBound.h"

#include <algorithm>
#include <array>
#include <bit>

#include "game/rules/Colours.h"

LowerBound::LowerBound(const Board& board) : areaOfCell_(board.cellCount(), -1) {
    findAreas(board);
    linkNeighbours(board);
}

void LowerBound::findAreas(const Board& board) {
    const int n = board.size();
    for (int start = 0; start < board.cellCount(); ++start) {
        if (board.colourAt(start) == Colours::kInert || areaOfCell_[start] >= 0) continue;
        const int id = static_cast<int>(areas_.size());
        Area area{board.colourAt(start), {}, {}};
        std::vector<int> stack = {start};
        areaOfCell_[start] = id;
        while (!stack.empty()) {
            const int i = stack.back();
            stack.pop_back();
            area.cells.insert(i);
            const auto visit = [&](int j) {
                if (areaOfCell_[j] < 0 && board.colourAt(j) == area.colour) {
                    // Numbering a cell when it is pushed, not when it is popped, keeps it from
                    // entering the stack twice.
                    areaOfCell_[j] = id;
                    stack.push_back(j);
                }
            };
            if (i % n < n - 1) visit(i + 1);
            if (i % n > 0) visit(i - 1);
            if (i >= n) visit(i - n);
            if (i < n * (n - 1)) visit(i + n);
        }
        areas_.push_back(area);
    }
}

void LowerBound::linkNeighbours(const Board& board) {
    const int n = board.size();
    const auto link = [&](int i, int j) {
        const int a = areaOfCell_[i];
        const int b = areaOfCell_[j];
        if (a < 0 || b < 0 || a == b) return;
        areas_[a].neighbours.insert(b);
        areas_[b].neighbours.insert(a);
    };
    // Looking right and down meets each touching pair of cells once; link records it in both
    // directions.
    for (int i = 0; i < board.cellCount(); ++i) {
        if (i % n < n - 1) link(i, i + 1);
        if (i < n * (n - 1)) link(i, i + n);
    }
}

int LowerBound::taps(const CellSet& region) const {
    CellSet touched;
    // The region must hold no inert cell, whose area number would be -1.
    region.forEach([&](int cell) { touched.insert(areaOfCell_[cell]); });

    CellSet reached;
    CellSet frontier;
    touched.forEach([&](int a) {
        // A fully covered area has nothing left to take and counts as distance 0; a partly covered
        // one still does and counts as distance 1.
        if (areas_[a].cells.isSubsetOf(region)) {
            reached.insert(a);
        } else {
            frontier.insert(a);
        }
        frontier |= areas_[a].neighbours;
    });
    frontier.remove(reached);

    // coloursAt[d - 1]: the colours of the areas d steps away, as bits.
    std::array<unsigned, CellSet::kCapacity + 1> coloursAt{};
    int depth = 0;
    while (!frontier.empty()) {
        reached |= frontier;
        CellSet next;
        frontier.forEach([&](int a) {
            coloursAt[depth] |= 1u << areas_[a].colour;
            next |= areas_[a].neighbours;
        });
        ++depth;
        frontier = next.remove(reached);
    }

    int bound = 0;
    unsigned coloursBeyond = 0;
    // With two colours at distance 1 and a third at distance 2, d = 2 gives 1 + 1 = 2 and d = 1
    // gives 0 + 3 = 3, so the bound is 3. With nothing left to reach, depth is 0 and so is the
    // bound.
    for (int d = depth; d >= 1; --d) {
        coloursBeyond |= coloursAt[d - 1];
        bound = std::max(bound, d - 1 + std::popcount(coloursBeyond));
    }
    return bound;
}
