#pragma once
#include <string>

#include "game/rules/CalendarDate.h"
#include "game/rules/DailyStreaks.h"

// The words of the day's puzzle, in the device language: its title and its streaks.
class DailyTexts {
public:
    DailyTexts() = delete;

    // "Daily 2027-01-03", or "デイリー 2027-01-03" in Japanese.
    static std::string title(const CalendarDate& day);
    // "3 days in a row, 1 with three stars"; an invitation while there is none.
    static std::string streaks(const DailyStreaks& streaks);
};
