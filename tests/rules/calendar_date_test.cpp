/*
 * Checks the date type from text to day number and back, then its weekdays and the local day of a
 * clock time. Tables fix single days by hand, and a sweep over more than five centuries compares
 * each day with the one before it. The tables anchor the count, while the sweep carries it across
 * month ends, year ends and leap days.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "game/rules/CalendarDate.h"

namespace {

TEST(CalendarDate, ParsesRealDaysOnly) {
    struct Case {
        const char* text;
        bool valid;
    };
    // A century year is a leap year only when 400 divides it, so 2000-02-29 is real and 1900-02-29
    // is not. The form is strict as well: a missing zero, another separator, a trailing space or a
    // sign is refused, even where the length is right, as in +027-01-03.
    const Case cases[] = {
        {"2027-01-03", true},  {"2028-02-29", true},  {"2000-02-29", true},   {"0001-01-01", true},
        {"9999-12-31", true},  {"2027-02-29", false}, {"1900-02-29", false},  {"2027-04-31", false},
        {"2027-13-01", false}, {"2027-00-10", false}, {"2027-01-00", false},  {"0000-01-01", false},
        {"2027-1-03", false},  {"2027/01/03", false}, {"2027-01-03 ", false}, {"+027-01-03", false},
        {"", false},
    };
    for (const Case& c : cases) {
        const auto date = CalendarDate::parse(c.text);
        EXPECT_EQ(date.has_value(), c.valid) << c.text;
        if (date) EXPECT_EQ(date->text(), c.text);
    }
}

TEST(CalendarDate, WeekdaysAndDayCountsAgreeWithTheCalendar) {
    struct Case {
        const char* text;
        long long daysSinceEpoch;
        CalendarDate::Weekday weekday;
    };
    // Days before 1970 have negative numbers, so their weekday needs a division that rounds down:
    // -135140 leaves 2 when divided by 7, and two days after Thursday is Saturday.
    const Case cases[] = {
        {"1970-01-01", 0, CalendarDate::kThursday},    {"1969-12-31", -1, CalendarDate::kWednesday},
        {"2000-02-29", 11016, CalendarDate::kTuesday}, {"2000-03-01", 11017, CalendarDate::kWednesday},
        {"2027-01-03", 20821, CalendarDate::kSunday},  {"2027-01-04", 20822, CalendarDate::kMonday},
        {"2038-01-19", 24855, CalendarDate::kTuesday}, {"1600-01-01", -135140, CalendarDate::kSaturday},
    };
    for (const Case& c : cases) {
        const CalendarDate date = *CalendarDate::parse(c.text);
        EXPECT_EQ(date.daysSinceEpoch(), c.daysSinceEpoch) << c.text;
        EXPECT_EQ(date.weekday(), c.weekday) << c.text;
        EXPECT_EQ(CalendarDate::fromDaysSinceEpoch(c.daysSinceEpoch), date) << c.text;
    }
}

TEST(CalendarDate, EveryDayFollowsTheOneBefore) {
    CalendarDate previous = *CalendarDate::parse("1599-12-31");
    for (long long days = previous.daysSinceEpoch() + 1; days < 200'000; ++days) {
        const CalendarDate date = CalendarDate::fromDaysSinceEpoch(days);
        ASSERT_EQ(date.daysSinceEpoch(), days) << date.text();
        ASSERT_EQ(CalendarDate::parse(date.text()), date) << date.text();
        ASSERT_EQ(CalendarDate::fromNumber(date.number()), date) << date.text();
        ASSERT_EQ(date.weekday(), (previous.weekday() + 1) % 7) << date.text();
        // These two conditions know nothing of month lengths; the parse check above does.
        // 2027-02-29 after 2027-02-28 would pass as nextDay, but it does not parse.
        const bool nextDay = date.day() == previous.day() + 1 && date.month() == previous.month();
        const bool nextMonth = date.day() == 1 && (date.month() == previous.month() + 1 ||
                                                   (date.month() == 1 && date.year() == previous.year() + 1));
        ASSERT_TRUE(nextDay || nextMonth) << previous.text() << " then " << date.text();
        previous = date;
    }
}

TEST(CalendarDate, LocalDayOfAWallClockTime) {
    struct Case {
        long long seconds;
        long long offset;
        const char* day;
    };
    // Second -1 must round down to day -1, as rounding towards zero would give 1970-01-01. The
    // last row lies past the range of a signed 32-bit time.
    const Case cases[] = {
        {1798761600 - 1, 0, "2026-12-31"},         // one second before 2027-01-01 UTC
        {1798761600, 0, "2027-01-01"},             // midnight UTC
        {1798761600 - 1800, 3600, "2027-01-01"},   // 23:30 UTC is 00:30 an hour east
        {1798761600 + 1800, -3600, "2026-12-31"},  // 00:30 UTC is 23:30 an hour west
        {-1, 0, "1969-12-31"},
        {(1LL << 31) + 1000, 32400, "2038-01-19"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CalendarDate::ofTime(c.seconds, c.offset).text(), c.day) << c.seconds << " " << c.offset;
    }
}

}  // namespace
