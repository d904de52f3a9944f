#pragma once
#include <cstdint>

// Arithmetic of the life clock's stored period start: the wall clock in whole seconds,
// truncated to 32 bits (the stored format; it turns negative from 2038-01-19 and wraps again
// in 2106). Stamps are compared modulo 2^32 within a window of 2^31 seconds (68 years) either
// way, so one life per period keeps coming across both wraps. 0 means no period runs.
class LifeClock {
public:
    static constexpr int kSecondsPerLife = 600;

    // The stamp to store for the wall-clock time now.
    static int32_t stamp(int64_t now);
    // Seconds from the stored stamp to now; negative when the clock went back.
    static int64_t secondsSince(int32_t stored, int64_t now);
    // Seconds left in the running period; 0 when none runs or it is over.
    static int secondsLeft(int32_t stored, int64_t now);
};
