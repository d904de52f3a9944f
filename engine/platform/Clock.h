#pragma once
#include <cstdint>
#include <functional>

namespace engine {

// The wall clock in whole seconds since the Unix epoch (the C library's time()).
// Tests and the headless runner replace it.
class Clock {
public:
    static int64_t now();
    static void setSource(std::function<int64_t()> source);  // empty restores time()
    // Seconds the local time zone is ahead of UTC at that moment (the C library's localtime);
    // 0 where the time cannot be converted.
    static int64_t utcOffset(int64_t secondsSinceEpoch);
};

}  // namespace engine
