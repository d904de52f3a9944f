#pragma once

#include <cstdint>

// The day's puzzle's own random numbers (SplitMix64): fixed integer arithmetic, so that every
// build and platform draws the same numbers from the same seed.
class DailyRandom {
public:
    explicit DailyRandom(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15u);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
        return z ^ (z >> 31);
    }

    // A number from 0 to bound - 1 (bound >= 1); the tiny bias of the remainder does not matter here.
    int below(int bound) { return static_cast<int>(next() % static_cast<std::uint64_t>(bound)); }

private:
    std::uint64_t state_;
};
