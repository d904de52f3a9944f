#pragma once

#include "game/rules/CalendarDate.h"

// The player's streaks of the day's puzzle: days in a row with a counted play, and days in a row
// with three stars, both ending on the last counted day. Only the first finished play of a day
// counts, and only a day after the last counted one extends a streak: a clock moved back to an
// earlier day neither lengthens nor breaks them.
struct DailyStreaks {
    long long lastDay = kNoDay;  // days since 1970-01-01 of the last counted play
    int played = 0;
    int threeStars = 0;

    static constexpr long long kNoDay = -1'000'000'000;

    // Whether a finished play on day would be the day's counted one.
    bool counts(const CalendarDate& day) const { return day.daysSinceEpoch() > lastDay; }
    // The streaks after the first finished play of day with that many stars; unchanged when it
    // does not count.
    DailyStreaks afterPlay(const CalendarDate& day, int stars) const;
    // The streaks as the player sees them on day: a streak whose last day is before yesterday is over.
    DailyStreaks shownOn(const CalendarDate& day) const;
};
