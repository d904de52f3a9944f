/*
 * Converts between calendar dates, YYYYMMDD numbers and day counts from 1970-01-01, using integers
 * only. Text and numbers from outside pass through fromNumber(), which rejects days that do not
 * exist. Weekdays and local days are worked out on the day count, where floor division keeps dates
 * before 1970 right.
 */
#include "game/rules/CalendarDate.h"

#include <cstdio>

namespace {

constexpr int kMaxYear = 9999;
constexpr long long kSecondsPerDay = 86400;

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month indexes the table unchecked, so it must already be from 1 to 12.
int daysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// Floor division, for days before the epoch.
long long floorDivide(long long a, long long b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

// Reads exactly `width` decimal digits from text at offset.
std::optional<int> digitsAt(std::string_view text, std::size_t offset, std::size_t width) {
    int value = 0;
    for (std::size_t k = offset; k < offset + width; ++k) {
        if (text[k] < '0' || text[k] > '9') return std::nullopt;
        value = value * 10 + (text[k] - '0');
    }
    return value;
}

}  // namespace

std::optional<CalendarDate> CalendarDate::parse(std::string_view text) {
    // The length is tested first because the indexing here and in digitsAt() checks no bounds.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    const auto year = digitsAt(text, 0, 4);
    const auto month = digitsAt(text, 5, 2);
    const auto day = digitsAt(text, 8, 2);
    if (!year || !month || !day) return std::nullopt;
    // fromNumber() decides whether the day exists: "2027-02-29" becomes 20270229 and is refused.
    return fromNumber(*year * 10000 + *month * 100 + *day);
}

// Days from civil: years counted from March, so that the leap day ends each counted year.
long long CalendarDate::daysSinceEpoch() const {
    const long long year = month_ <= 2 ? year_ - 1 : year_;
    const long long era = floorDivide(year, 400);
    const long long yearOfEra = year - era * 400;
    // (153 * m + 2) / 5 is the number of days before month m counted from March: 31 for April (m =
    // 1), 61 for May (m = 2).
    const long long dayOfYear = (153 * (month_ + (month_ > 2 ? -3 : 9)) + 2) / 5 + day_ - 1;
    const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era is 400 years, 146097 days. For 1970-01-01 the counted year is 1969, giving era 4 and
    // day 135080 of it: 584388 + 135080 - 719468 = 0.
    return era * 146097 + dayOfEra - 719468;
}

std::optional<CalendarDate> CalendarDate::fromNumber(int number) {
    const CalendarDate date(number / 10000, number / 100 % 100, number % 100);
    // The month is checked before daysInMonth() uses it; 20271301 stops here with month 13.
    if (number < 0 || date.year_ < 1 || date.year_ > kMaxYear || date.month_ < 1 || date.month_ > 12)
        return std::nullopt;
    if (date.day_ < 1 || date.day_ > daysInMonth(date.year_, date.month_)) return std::nullopt;
    return date;
}

CalendarDate CalendarDate::fromDaysSinceEpoch(long long days) {
    const long long shifted = days + 719468;
    const long long era = floorDivide(shifted, 146097);
    const long long dayOfEra = shifted - era * 146097;
    // The corrections take out leap days so that dividing by 365 gives the year. Day 1460 is the
    // leap day ending counted year 3: 1460 - 1 = 1459, and 1459 / 365 is 3, where 1460 / 365 would
    // give 4.
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long monthFromMarch = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
    const int month = static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
    const int year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
    return CalendarDate(year, month, day);
}

CalendarDate CalendarDate::ofTime(long long secondsSinceEpoch, long long utcOffsetSeconds) {
    // The offset is added before dividing, so the day changes at local midnight. One second before
    // the epoch, at offset 0, floors to day -1, 1969-12-31.
    return fromDaysSinceEpoch(floorDivide(secondsSinceEpoch + utcOffsetSeconds, kSecondsPerDay));
}

// 1970-01-01 was a Thursday.
CalendarDate::Weekday CalendarDate::weekday() const {
    const long long days = daysSinceEpoch() + kThursday;
    // The remainder is taken with floor division to stay within 0 to 6: day -4 gives -1, which
    // becomes 6, Sunday.
    return static_cast<Weekday>(days - floorDivide(days, 7) * 7);
}

std::string CalendarDate::text() const {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", year_, month_, day_);
    return buffer;
}
