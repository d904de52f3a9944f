/*
 * Does the life clock's arithmetic without reading a clock or saving anything: the caller passes
 * in the time and stores what comes back. Stamps are compared in secondsSince() alone, and both
 * secondsLeft() and regrow() build on it.
 */
#include "game/rules/LifeRules.h"

#include <algorithm>

int32_t LifeRules::stamp(int64_t now) { return static_cast<int32_t>(static_cast<uint32_t>(now)); }

int64_t LifeRules::secondsSince(int32_t stored, int64_t now) {
    // Unsigned subtraction wraps, so a stored 2147483647 and a now of 2147483657 give 10, although
    // the stamp for now is negative.
    const uint32_t difference = static_cast<uint32_t>(now) - static_cast<uint32_t>(stored);
    return static_cast<int32_t>(difference);
}

int LifeRules::secondsLeft(int32_t stored, int64_t now) {
    if (stored == 0) return 0;
    const int64_t elapsed = secondsSince(stored, now);
    return elapsed >= kSecondsPerLife ? 0 : static_cast<int>(kSecondsPerLife - elapsed);
}

LifeRules::Regrowth LifeRules::regrow(const Lives& lives, int64_t now) {
    Regrowth result;
    int64_t sincePeriodStart = 0;  // only once the period is over
    if (lives.stamp != 0) {
        const int64_t elapsed = secondsSince(lives.stamp, now);
        if (elapsed < kSecondsPerLife) {
            // A clock that went back shows more than a whole period left.
            result.secondsLeft = static_cast<int>(kSecondsPerLife - elapsed);
            return result;
        }
        sincePeriodStart = elapsed;
    }
    // With 2 lives and 1500 seconds gone, 1500 / 600 gives 2 lives, so the count becomes 4. The
    // other 300 seconds are carried, and the new stamp is now - 300.
    const int64_t gained = sincePeriodStart > 0 ? sincePeriodStart / kSecondsPerLife : 1;
    const int count = static_cast<int>(std::min<int64_t>(kMaxLives, lives.count + gained));
    result.count = count;
    if (count < kMaxLives) {
        result.carriedSeconds = static_cast<int>(sincePeriodStart % kSecondsPerLife);
        result.stamp = stamp(now - result.carriedSeconds);
    }
    return result;
}

LifeRules::Spending LifeRules::spend(int count, int64_t now) {
    // A count above the maximum is cut to it first, so 7 becomes 4 and starts a period.
    const int before = std::min(count, kMaxLives);
    Spending result{std::max(0, before - 1), std::nullopt};
    if (before == kMaxLives) result.stamp = stamp(now);
    return result;
}
