#pragma once

#include <string>
#include <vector>

#include "game/rules/CalendarDate.h"

// The text a player shares after the day's puzzle: the game, the date, turns against par, the
// stars, and a coloured square for each tap, e.g.
// "Tessolin 2027-01-03 · 9/8 ★★ · 🟥🟦🟩🟦🟪🟧🟩🟥🟦". A failure shows ✗ for its stars.
class DailyShare {
public:
    static std::string text(const CalendarDate& date, int turns, int par, int stars, const std::vector<int>& taps);
    // The square of a colour code 1..5; "⬜" for anything else.
    static const char* square(int colour);
};
