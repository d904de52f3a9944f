/*
 * Builds the share line by appending to one string: date and turns against par first, then the
 * stars, then a square per tap in the order played.
 */
#include "game/rules/DailyShare.h"

#include "game/rules/Colours.h"

const char* DailyShare::square(int colour) {
    switch (colour) {
        case Colours::kRed:
            return "🟥";
        case Colours::kOrange:
            return "🟧";
        case Colours::kGreen:
            return "🟩";
        case Colours::kBlue:
            return "🟦";
        case Colours::kPurple:
            return "🟪";
        default:
            return "⬜";
    }
}

std::string DailyShare::text(const CalendarDate& date, int turns, int par, int stars, const std::vector<int>& taps) {
    std::string text = "Tessolin " + date.text() + " · " + std::to_string(turns) + "/" + std::to_string(par) + " ";
    // Zero stars or fewer give a single cross, and the loop below then adds nothing.
    if (stars <= 0) text += "✗";
    for (int k = 0; k < stars; ++k) text += "★";
    text += " · ";
    for (int colour : taps) text += square(colour);
    return text;
}
