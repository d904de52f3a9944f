/*
 * Checks how lives grow back and are spent. A supply is a count plus a 32-bit stamp of when the
 * running period began, and a life returns for each whole period of 600 seconds, up to five.
 * Regrowing and spending return what has to be stored and leave a value empty where the stored one
 * stands. The last test repeats this at times where the stamp has wrapped.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "game/rules/LifeRules.h"

namespace {

constexpr int64_t kNow = 1767225600;  // 2026-01-01 00:00:00 UTC
// 2^31 no longer fits a signed 32-bit stamp, so the stamp is negative here; past 2^32 it is small
// and positive again.
constexpr int64_t kAfterFirstWrap = (1LL << 31) + 1000;
constexpr int64_t kAfterSecondWrap = (1LL << 32) + 1000;

struct RegrowCase {
    const char* name;
    int count;
    // Negative when the clock was set back after the period began.
    std::optional<int> periodAge;  // seconds since the stored start; none: 0 is stored
    int secondsLeft;
    std::optional<int> countAfter;  // none: the period still runs
    std::optional<int> ageAfter;    // age of the new stored start; none: nothing to store
};

TEST(LifeRules, RegrowAddsALifePerWholePeriodUpToFive) {
    // Whole periods become lives and the remainder moves into the new start: 1250 seconds at one
    // life give two lives and a start 50 seconds ago. A supply that reaches five stores no new
    // start, since nothing is counting. With the clock 100 seconds behind the start, the wait is
    // 700 seconds, longer than a period.
    const RegrowCase cases[] = {
        {"running", 4, 599, 1, std::nullopt, std::nullopt},
        {"just started", 2, 0, 600, std::nullopt, std::nullopt},
        {"clock went back", 3, -100, 700, std::nullopt, std::nullopt},
        {"period over", 3, 600, 0, 4, 0},
        {"rest of the period kept", 3, 700, 0, 4, 100},
        {"two periods", 1, 1250, 0, 3, 50},
        {"fills up exactly", 2, 1800, 0, 5, std::nullopt},
        {"time to spare stops at five", 3, 1900, 0, 5, std::nullopt},
        {"a day away stops at five", 0, 86400, 0, 5, std::nullopt},
        {"no period stored: one life and a new period", 3, std::nullopt, 0, 4, 0},
        {"no period stored, last life", 4, std::nullopt, 0, 5, std::nullopt},
    };
    for (const RegrowCase& c : cases) {
        // A stored 0 means that no period is known, so it cannot stand for an age.
        const int32_t stored = c.periodAge ? LifeRules::stamp(kNow - *c.periodAge) : 0;
        const LifeRules::Regrowth regrowth = LifeRules::regrow({c.count, stored}, kNow);
        EXPECT_EQ(regrowth.secondsLeft, c.secondsLeft) << c.name;
        EXPECT_EQ(regrowth.count, c.countAfter) << c.name;
        const std::optional<int32_t> expectedStamp =
            c.ageAfter ? std::optional<int32_t>(LifeRules::stamp(kNow - *c.ageAfter)) : std::nullopt;
        EXPECT_EQ(regrowth.stamp, expectedStamp) << c.name;
        // The carried seconds are the age of the new start, such as 100 for an age of 700, and 0
        // where no start is returned.
        EXPECT_EQ(regrowth.carriedSeconds, c.ageAfter.value_or(0)) << c.name;
        // The clock stops when the supply is full again, and only then.
        const int after = regrowth.count.value_or(c.count);
        EXPECT_EQ(LifeRules::isCounting(after), after < LifeRules::kMaxLives) << c.name;
    }
}

struct SpendCase {
    const char* name;
    int count;
    int countAfter;
    bool periodStartsNow;
};

TEST(LifeRules, SpendingNeverGoesBelowZeroAndStartsThePeriodOnlyFromFull) {
    // Only a spend from a full supply returns a new start. At four lives a countdown is already
    // running, and restarting it would throw away the time waited so far. Counts outside 0 to 5
    // are brought into range first, so 9 is spent as 5 and leaves 4.
    const SpendCase cases[] = {
        {"full supply starts the period", 5, 4, true},
        {"four lives keep the running countdown", 4, 3, false},
        {"last life", 1, 0, false},
        {"none left stays at zero", 0, 0, false},
        {"a negative count stays at zero", -3, 0, false},
        {"above full counts as full", 9, 4, true},
        {"a refilled supply is full", LifeRules::refill(), 4, true},
    };
    for (const SpendCase& c : cases) {
        const LifeRules::Spending spent = LifeRules::spend(c.count, kNow);
        EXPECT_EQ(spent.count, c.countAfter) << c.name;
        EXPECT_TRUE(LifeRules::isCounting(spent.count)) << c.name << ": the clock runs after a spend";
        EXPECT_EQ(spent.stamp, c.periodStartsNow ? std::optional<int32_t>(LifeRules::stamp(kNow)) : std::nullopt)
            << c.name;
    }
}

TEST(LifeRules, PeriodsRunAcrossTheWrapsOfTheStoredStamp) {
    for (int64_t now : {kNow, kAfterFirstWrap, kAfterSecondWrap}) {
        // Both later times lie 1000 seconds past a wrap, so a start 1400 seconds back falls before
        // it and the difference has to hold across the wrap. Two periods use up 1200 seconds,
        // which leaves a new start 200 seconds ago.
        const int32_t started = LifeRules::stamp(now - 1400);
        EXPECT_EQ(LifeRules::secondsSince(started, now), 1400) << now;
        EXPECT_EQ(LifeRules::secondsLeft(LifeRules::stamp(now - 10), now), 590) << now;
        const LifeRules::Regrowth regrowth = LifeRules::regrow({2, started}, now);
        EXPECT_EQ(regrowth.count, 4) << now;
        EXPECT_EQ(regrowth.stamp, LifeRules::stamp(now - 200)) << now;
        // A stamp of 0 is no period at any time, also where 0 lies more than 2^31 s back.
        EXPECT_EQ(LifeRules::secondsLeft(0, now), 0) << now;
        EXPECT_EQ(LifeRules::regrow({3, 0}, now).count, 4) << now;
    }
    // A negative stamp is an ordinary start; only 0 means none.
    EXPECT_LT(LifeRules::stamp(kAfterFirstWrap), 0);
    // At exactly 600 seconds the period is over: 0 remain, not a fresh 600.
    EXPECT_EQ(LifeRules::secondsLeft(LifeRules::stamp(kNow - 600), kNow), 0);
}

}  // namespace
