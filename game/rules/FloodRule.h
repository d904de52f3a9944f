#pragma once

#include "game/rules/Colours.h"

// The game's rule for growing the flooded region, shared by the board and the stage tool.
//
// A tap runs a fixed number of row-major passes over the N x N board. In one pass every
// block of the region (checked, colour not 0) takes the tapped colour, then its right, left,
// upper and lower neighbours of that colour join the region. Blocks that join ahead of the
// scan (right, below) are treated in the same pass; blocks that join behind it (left, above)
// only in the next one. So a pass spreads any distance right and down but one block left or up.
class FloodRule {
public:
    static constexpr int kPassesPerTap = 3;
    static constexpr int kExtraPassStage = 39;

    // Passes run for one tap: 3; on stage 39 4, and 5 for blue.
    static int passesForTap(int stage, int colour) {
        if (stage != kExtraPassStage) return kPassesPerTap;
        return colour == Colours::kBlue ? kPassesPerTap + 2 : kPassesPerTap + 1;
    }

    // One pass with the given colour. Cells provides:
    //   int colourAt(int i) const; bool isChecked(int i) const;
    //   void setChecked(int i);            // joins the region; nothing else changes
    //   void paint(int i, int colour);     // a region block is treated: takes the colour
    // Cells are numbered i = row * n + column from the top-left.
    template <class Cells>
    static void pass(Cells& cells, int n, int colour) {
        for (int row = 0; row < n; ++row) {
            for (int column = 0; column < n; ++column) {
                const int i = row * n + column;
                if (!cells.isChecked(i) || cells.colourAt(i) == 0) continue;
                cells.paint(i, colour);
                if (column < n - 1) joinIfColour(cells, i + 1, colour);
                if (column > 0) joinIfColour(cells, i - 1, colour);
                if (row > 0) joinIfColour(cells, i - n, colour);
                if (row < n - 1) joinIfColour(cells, i + n, colour);
            }
        }
    }

    // A whole tap: the passes for that stage and colour.
    template <class Cells>
    static void tap(Cells& cells, int n, int stage, int colour) {
        const int passes = passesForTap(stage, colour);
        for (int k = 0; k < passes; ++k) pass(cells, n, colour);
    }

    // The region of a new board: the top-left block, then three passes of its own colour.
    template <class Cells>
    static void markStartingRegion(Cells& cells, int n) {
        cells.setChecked(0);
        for (int k = 0; k < kPassesPerTap; ++k) pass(cells, n, cells.colourAt(0));
    }

    // The region holds every block whose colour is not 0.
    template <class Cells>
    static bool isClear(const Cells& cells, int n) {
        for (int i = 0; i < n * n; ++i) {
            if (!cells.isChecked(i) && cells.colourAt(i) != 0) return false;
        }
        return true;
    }

private:
    template <class Cells>
    static void joinIfColour(Cells& cells, int i, int colour) {
        if (cells.colourAt(i) == colour) cells.setChecked(i);
    }
};
