#pragma once

#include <optional>
#include <string>
#include <string_view>

// A day of the proleptic Gregorian calendar, counted in whole days with integers only, so that
// every build agrees on a date's weekday and on the day before and after it.
class CalendarDate {
public:
    enum Weekday { kMonday, kTuesday, kWednesday, kThursday, kFriday, kSaturday, kSunday };

    CalendarDate(int year, int month, int day) : year_(year), month_(month), day_(day) {}

    // "YYYY-MM-DD" with a real day of a year from 1 to 9999; nullopt for anything else.
    static std::optional<CalendarDate> parse(std::string_view text);
    // The day that many days after 1970-01-01 (negative: before it).
    static CalendarDate fromDaysSinceEpoch(long long days);
    // The local calendar day of a wall-clock time, given the local offset from UTC in seconds.
    static CalendarDate ofTime(long long secondsSinceEpoch, long long utcOffsetSeconds);

    int year() const { return year_; }
    int month() const { return month_; }
    int day() const { return day_; }
    long long daysSinceEpoch() const;
    Weekday weekday() const;
    CalendarDate plusDays(long long days) const { return fromDaysSinceEpoch(daysSinceEpoch() + days); }
    // "YYYY-MM-DD".
    std::string text() const;
    // YYYYMMDD as one number: 2027-01-03 is 20270103.
    int number() const { return year_ * 10000 + month_ * 100 + day_; }
    // The date of such a number; nullopt when it names no real day.
    static std::optional<CalendarDate> fromNumber(int number);

    friend bool operator==(const CalendarDate&, const CalendarDate&) = default;

private:
    int year_;
    int month_;
    int day_;
};
