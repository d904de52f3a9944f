/*
 * Files rectangles by grid cell and finds the latest one below a given index that meets a given
 * place. add() copies a rectangle into each cell it covers, and lastBelow() searches the same
 * cells backwards. Both rely on indices rising, which keeps every cell sorted, and on reset():
 * until it gives an area, nothing is filed or found.
 */
#include "engine/render/QuadGrid.h"

#include <algorithm>

namespace engine {

namespace {

// Side of a cell in pixels: about a board block's size on a phone-sized output.
constexpr int CELL = 32;

}  // namespace

void QuadGrid::reset(const SDL_Rect& area) {
    _area = area;
    _columns = std::max(1, (area.w + CELL - 1) / CELL);
    _rows = std::max(1, (area.h + CELL - 1) / CELL);
    _cells.resize(static_cast<size_t>(_columns) * static_cast<size_t>(_rows));
    // Clearing keeps each cell's memory for the next entries.
    for (std::vector<Entry>& cell : _cells) cell.clear();
}

bool QuadGrid::cellsOf(const SDL_Rect& rect, int& left, int& top, int& right, int& bottom) const {
    SDL_Rect inside{};
    if (!SDL_IntersectRect(&rect, &_area, &inside)) return false;
    left = (inside.x - _area.x) / CELL;
    top = (inside.y - _area.y) / CELL;
    // The last pixel inside picks the cell, not the edge past it: from 0, a width of 64 ends at
    // pixel 63, in column 1.
    right = std::min(_columns - 1, (inside.x + inside.w - 1 - _area.x) / CELL);
    bottom = std::min(_rows - 1, (inside.y + inside.h - 1 - _area.y) / CELL);
    return true;
}

void QuadGrid::add(size_t index, const SDL_Rect& rect) {
    int left = 0, top = 0, right = 0, bottom = 0;
    if (!cellsOf(rect, left, top, right, bottom)) return;
    for (int row = top; row <= bottom; ++row)
        for (int column = left; column <= right; ++column)
            _cells[static_cast<size_t>(row * _columns + column)].push_back(Entry{index, rect});
}

size_t QuadGrid::lastBelow(size_t before, const SDL_Rect& rect) const {
    int left = 0, top = 0, right = 0, bottom = 0;
    if (!cellsOf(rect, left, top, right, bottom)) return NONE;
    size_t found = NONE;
    for (int row = top; row <= bottom; ++row) {
        for (int column = left; column <= right; ++column) {
            const std::vector<Entry>& cell = _cells[static_cast<size_t>(row * _columns + column)];
            // The first entry not below `before`; the walk goes down from there.
            auto end = std::lower_bound(cell.begin(), cell.end(), before,
                                        [](const Entry& entry, size_t index) { return entry.index < index; });
            for (auto entry = end; entry != cell.begin();) {
                --entry;
                // Lower entries can't beat a match from an earlier cell, and a rectangle filed in
                // several cells comes up again.
                if (found != NONE && entry->index <= found) break;
                if (SDL_HasIntersection(&entry->rect, &rect)) {
                    found = entry->index;
                    break;
                }
            }
        }
    }
    return found;
}

}  // namespace engine
