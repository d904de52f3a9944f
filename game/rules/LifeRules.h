#pragma once
#include <cstdint>
#include <optional>

// The lives: at most kMaxLives; while fewer are left, one comes back every kSecondsPerLife.
//
// The running period's start is stored as a stamp: the wall clock in whole seconds, truncated
// to 32 bits (the stored format; it turns negative from 2038-01-19 and wraps again in 2106).
// Stamps are compared modulo 2^32 within a window of 2^31 seconds (68 years) either way, so one
// life per period keeps coming across both wraps. A stamp of 0 means no period runs.
//
// Every rule works on plain values: the stored count and stamp and the wall clock now.
class LifeRules {
public:
    static constexpr int kMaxLives = 5;
    static constexpr int kSecondsPerLife = 600;

    struct Lives {
        int count;
        int32_t stamp;
    };

    // What a tick of the life clock finds.
    struct Regrowth {
        // Seconds left in the running period; 0 once it is over.
        int secondsLeft = 0;
        // Once a period is over: the new count, at most kMaxLives.
        std::optional<int> count;
        // The start of the next period, while the count stays below kMaxLives. Time spent with
        // the game closed is kept: the next period began when the last whole one ended.
        std::optional<int32_t> stamp;
        // Seconds of the next period already gone.
        int carriedSeconds = 0;
    };

    // The stamp to store for the wall-clock time now.
    static int32_t stamp(int64_t now);
    // Seconds from the stored stamp to now; negative when the clock went back.
    static int64_t secondsSince(int32_t stored, int64_t now);
    // Seconds left in the running period; 0 when none runs or it is over.
    static int secondsLeft(int32_t stored, int64_t now);

    // Whether the clock runs: a life is missing.
    static bool isCounting(int count) { return count < kMaxLives; }
    // One tick of the clock for a supply below kMaxLives: a life for every whole period gone
    // since the stamp (one when no period was running), none before the running one is over.
    static Regrowth regrow(const Lives& lives, int64_t now);
    // What spending a life stores.
    struct Spending {
        int count;
        // The period starts now when the supply was full; otherwise the running one goes on.
        std::optional<int32_t> stamp;
    };

    // One life spent, never below 0.
    static Spending spend(int count, int64_t now);
    // The count after a refill.
    static constexpr int refill() { return kMaxLives; }
};
