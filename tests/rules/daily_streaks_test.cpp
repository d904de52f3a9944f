/*
 * Checks the daily streaks and the text for sharing a day's result. A streak value goes through a
 * list of plays, each step yielding the value for the next, and is then asked what it shows on a
 * given day and whether a play that day would count. Days are written as offsets from one fixed
 * date, which keeps the cases short.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/rules/CalendarDate.h"
#include "game/rules/DailyShare.h"
#include "game/rules/DailyStreaks.h"

namespace {

// Day 0 lies just after New Year, so offset -3 is 2026-12-31 and -2 is 2027-01-01.
const CalendarDate kFirstDay = *CalendarDate::parse("2027-01-03");

struct Play {
    int day;  // days after kFirstDay
    int stars;
};

struct StreakCase {
    const char* name;
    std::vector<Play> plays;
    int played;
    int threeStars;
};

TEST(DailyStreaks, CountTheFirstPlayOfEachDayInARow) {
    const StreakCase cases[] = {
        {"first play", {{0, 2}}, 1, 0},
        {"first play with three stars", {{0, 3}}, 1, 1},
        {"three days in a row", {{0, 3}, {1, 3}, {2, 3}}, 3, 3},
        {"a day without three stars ends that streak only", {{0, 3}, {1, 1}, {2, 3}}, 3, 1},
        {"a failure still counts as played", {{0, 3}, {1, 0}}, 2, 0},
        {"a missed day starts again", {{0, 3}, {1, 3}, {3, 3}}, 1, 1},
        {"later plays of a day are practice", {{0, 1}, {0, 3}, {0, 3}}, 1, 0},
        {"across the new year", {{-3, 3}, {-2, 3}, {-1, 3}, {0, 3}}, 4, 4},
        {"a clock moved back neither counts nor breaks", {{0, 3}, {1, 3}, {-5, 1}, {0, 0}, {2, 3}}, 3, 3},
    };
    for (const StreakCase& c : cases) {
        DailyStreaks streaks;
        // afterPlay returns the new streaks, so the result has to be assigned back or the play is
        // lost.
        for (const Play& play : c.plays) streaks = streaks.afterPlay(kFirstDay.plusDays(play.day), play.stars);
        EXPECT_EQ(streaks.played, c.played) << c.name;
        EXPECT_EQ(streaks.threeStars, c.threeStars) << c.name;
    }
}

TEST(DailyStreaks, AreShownUntilTheDayAfterTheLastPlay) {
    const DailyStreaks streaks = DailyStreaks{}.afterPlay(kFirstDay, 3).afterPlay(kFirstDay.plusDays(1), 3);
    // The last play is on day 1. Day 2 still shows 2 because the streak can be continued then; by
    // day 3 a day has been missed and it shows 0. A date before the last play, as after a clock
    // change, leaves the streak standing.
    const struct {
        int day;
        int played;
    } cases[] = {{1, 2}, {2, 2}, {3, 0}, {-10, 2}};
    for (const auto& c : cases) EXPECT_EQ(streaks.shownOn(kFirstDay.plusDays(c.day)).played, c.played) << c.day;
    EXPECT_FALSE(streaks.counts(kFirstDay.plusDays(1)));
    EXPECT_TRUE(streaks.counts(kFirstDay.plusDays(2)));
}

TEST(DailyShare, NamesTheDayTurnsStarsAndEachTap) {
    // Colour codes 1 to 5 become red, orange, green, blue and purple squares in tap order, and
    // zero stars become a cross.
    const struct {
        int turns;
        int par;
        int stars;
        std::vector<int> taps;
        const char* text;
    } cases[] = {
        {9,
         8,
         2,
         {1, 4, 3, 4, 5, 2, 3, 1, 4},
         "Tessolin 2027-01-03 · 9/8 ★★ · 🟥🟦🟩🟦🟪🟧🟩🟥🟦"},
        {3, 3, 3, {5, 5, 2}, "Tessolin 2027-01-03 · 3/3 ★★★ · 🟪🟪🟧"},
        {6, 3, 0, {1, 2, 3, 4, 5, 1}, "Tessolin 2027-01-03 · 6/3 ✗ · 🟥🟧🟩🟦🟪🟥"},
    };
    for (const auto& c : cases) EXPECT_EQ(DailyShare::text(kFirstDay, c.turns, c.par, c.stars, c.taps), c.text);
}

}  // namespace
