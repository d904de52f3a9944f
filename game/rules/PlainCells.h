#pragma once

#include <vector>

// A board in plain values for the flood rule: a colour and a checked flag per block, and
// region blocks repainted as the rule treats them. For code that plays a line without blocks.
struct PlainCells {
    std::vector<int> colours;
    std::vector<bool> checked;

    int colourAt(int i) const { return colours[i]; }
    bool isChecked(int i) const { return checked[i]; }
    void setChecked(int i) { checked[i] = true; }
    void paint(int i, int colour) { colours[i] = colour; }
};
