#pragma once

#include <cstdint>

#include "game/rules/CellSet.h"

// The board as the flood rule sees it: the original colours and the region as a bit set.
//
// paint() changes nothing. The rule reads a region block's colour only to tell it from an
// inert block (colour 0), and region blocks are never inert; blocks outside the region keep
// their colours. So the region alone is the whole state of a board in play.
class RegionCells {
public:
    RegionCells(const std::uint8_t* colours, CellSet& region) : colours_(colours), region_(region) {}

    int colourAt(int i) const { return colours_[i]; }
    bool isChecked(int i) const { return region_.contains(i); }
    void setChecked(int i) { region_.insert(i); }
    void paint(int, int) {}

private:
    const std::uint8_t* colours_;
    CellSet& region_;
};
