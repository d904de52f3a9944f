#include "engine/platform/Clock.h"

#include <ctime>

namespace engine {

namespace {

std::function<int64_t()>& clockSource() {
    static std::function<int64_t()> source;
    return source;
}

}  // namespace

int64_t Clock::now() {
    if (clockSource()) return clockSource()();
    return static_cast<int64_t>(::time(nullptr));
}

int64_t Clock::utcOffset(int64_t secondsSinceEpoch) {
    const std::time_t moment = static_cast<std::time_t>(secondsSinceEpoch);
    std::tm local{};
    if (!::localtime_r(&moment, &local)) return 0;
    // The local wall time read as if it were UTC, less the moment itself.
    return static_cast<int64_t>(::timegm(&local)) - secondsSinceEpoch;
}

void Clock::setSource(std::function<int64_t()> source) { clockSource() = std::move(source); }

}  // namespace engine
