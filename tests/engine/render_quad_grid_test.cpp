// The grid that finds the quad drawn last below another at a place: inside the output it must
// give what a walk back over every earlier quad gives, across cell borders and at the edges;
// outside it nothing is filed.
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/QuadGrid.h"

using engine::QuadGrid;

namespace {

struct Lookup {
    const char* what;
    size_t before;
    SDL_Rect rect;
    size_t expected;
};

class QuadGridTest : public ::testing::TestWithParam<Lookup> {
protected:
    // A fill over the whole output, a picture across four cells, a small one inside a cell, a
    // strip reaching out past the right edge.
    const std::vector<SDL_Rect> quads{{0, 0, 200, 100}, {20, 20, 40, 40}, {70, 70, 5, 5}, {150, 40, 100, 10}};

    // What the grid stands for: a walk back over every earlier quad.
    size_t walkBack(size_t before, const SDL_Rect& rect) const {
        for (size_t i = before; i-- > 0;)
            if (SDL_HasIntersection(&quads[i], &rect)) return i;
        return QuadGrid::NONE;
    }
};

TEST_P(QuadGridTest, FindsTheQuadAWalkBackFinds) {
    const Lookup& lookup = GetParam();
    QuadGrid grid;
    grid.reset(SDL_Rect{0, 0, 200, 100});  // the output
    for (size_t i = 0; i < quads.size(); ++i) grid.add(i, quads[i]);
    EXPECT_EQ(grid.lastBelow(lookup.before, lookup.rect), lookup.expected) << lookup.what;
    const SDL_Rect area{0, 0, 200, 100};
    SDL_Rect inside{};
    if (SDL_IntersectRect(&lookup.rect, &area, &inside) && SDL_RectEquals(&inside, &lookup.rect)) {
        EXPECT_EQ(lookup.expected, walkBack(lookup.before, lookup.rect)) << lookup.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Lookups, QuadGridTest,
                         ::testing::Values(Lookup{"inside the picture across cells", 4, {30, 30, 4, 4}, 1},
                                           Lookup{"only the quads before count", 1, {30, 30, 4, 4}, 0},
                                           Lookup{"the small picture in its cell", 4, {71, 71, 2, 2}, 2},
                                           Lookup{"beside the small picture, in the same cell", 4, {66, 66, 3, 3}, 0},
                                           Lookup{"the strip, inside the output", 4, {190, 42, 5, 5}, 3},
                                           Lookup{"outside the output", 4, {210, 42, 5, 5}, QuadGrid::NONE},
                                           Lookup{"nothing before the first", 0, {30, 30, 4, 4}, QuadGrid::NONE}));

}  // namespace
