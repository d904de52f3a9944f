/*
 * Derives new streaks from the old ones, which stay unchanged, by comparing day numbers with
 * lastDay.
 */
#include "game/rules/DailyStreaks.h"

#include "game/rules/StageRules.h"

DailyStreaks DailyStreaks::afterPlay(const CalendarDate& day, int stars) const {
    if (!counts(day)) return *this;
    // With lastDay 100, day 101 extends the streaks, while day 103 starts played again at 1.
    const bool follows = day.daysSinceEpoch() == lastDay + 1;
    DailyStreaks after;
    after.lastDay = day.daysSinceEpoch();
    after.played = follows ? played + 1 : 1;
    after.threeStars = stars >= StageRules::kMaxStars ? (follows ? threeStars + 1 : 1) : 0;
    return after;
}

DailyStreaks DailyStreaks::shownOn(const CalendarDate& day) const {
    // On lastDay + 1 the streak still shows, since a play that day can extend it.
    if (day.daysSinceEpoch() <= lastDay + 1) return *this;
    return DailyStreaks{lastDay, 0, 0};
}
