#pragma once

#include <vector>

#include "game/rules/Board.h"
#include "game/rules/CellSet.h"

// A lower bound on the taps that still clear a board from a given region.
//
// It is computed for the full flood-fill game, where a tap adds every block of its colour
// connected to the region through that colour. A few passes reach no further than a full
// flood fill, and both rules grow a larger region at least as far as a smaller one, so the
// full flood-fill region always contains the region played with passes; the full game needs
// no more taps, and a bound for it holds for the game with passes.
//
// The board is split into areas: connected blocks of one colour. In the full game a tap adds
// only areas next to the region, so an area d steps away in the graph of touching areas
// cannot join before tap d, and after d - 1 taps every area at least d steps away is still
// out, needing one tap per colour among them: at least (d - 1) + colours(at distance >= d)
// taps for every d. d = 1 gives the number of colours left. Treating an area the region
// partly covers as next to it, and the region as touching every neighbour of an area it
// touches, only shortens distances, so the bound stays a lower bound.
class LowerBound {
public:
    explicit LowerBound(const Board& board);

    int taps(const CellSet& region) const;

private:
    struct Area {
        int colour;
        CellSet cells;
        CellSet neighbours;  // indices of areas that touch this one
    };

    void findAreas(const Board& board);
    void linkNeighbours(const Board& board);

    std::vector<Area> areas_;
    std::vector<int> areaOfCell_;  // -1 for inert cells
};
