#pragma once
#include <SDL.h>

#include <cstddef>
#include <vector>

namespace engine {

// Rectangles of a frame's quads filed by the cells of a coarse grid over the output, so that
// the quad drawn last below a given one at some place is found by looking only at the quads
// near that place, not at every quad drawn before it.
class QuadGrid {
public:
    // Empties the grid and spreads its cells over `area`.
    void reset(const SDL_Rect& area);
    // Files quad `index` (added in rising order) over its rectangle; only the part inside the
    // area is filed, and looked up.
    void add(size_t index, const SDL_Rect& rect);
    // The greatest index below `before` whose rectangle meets `rect`; NONE when there is none.
    size_t lastBelow(size_t before, const SDL_Rect& rect) const;

    static constexpr size_t NONE = static_cast<size_t>(-1);

private:
    struct Entry {
        size_t index;
        SDL_Rect rect;
    };
    // The cells a rectangle covers: columns [left, right], rows [top, bottom]; false if none.
    bool cellsOf(const SDL_Rect& rect, int& left, int& top, int& right, int& bottom) const;

    SDL_Rect _area{};
    int _columns = 0, _rows = 0;
    std::vector<std::vector<Entry>> _cells;
};

}  // namespace engine
