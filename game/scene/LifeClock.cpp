/*
 * Keeps no state: the stored stamp and the current time give each result.
 */
#include "game/scene/LifeClock.h"

int32_t LifeClock::stamp(int64_t now) {
    return static_cast<int32_t>(static_cast<uint32_t>(now));
}

int64_t LifeClock::secondsSince(int32_t stored, int64_t now) {
    // Unsigned subtraction wraps harmlessly: stored -16 and now 4 give 20, the reverse -20.
    const uint32_t difference = static_cast<uint32_t>(now) - static_cast<uint32_t>(stored);
    return static_cast<int32_t>(difference);
}

int LifeClock::secondsLeft(int32_t stored, int64_t now) {
    if (stored == 0) return 0;
    const int64_t elapsed = secondsSince(stored, now);
    return elapsed >= kSecondsPerLife ? 0 : static_cast<int>(kSecondsPerLife - elapsed);
}
