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

void Clock::setSource(std::function<int64_t()> source) { clockSource() = std::move(source); }

}  // namespace engine
