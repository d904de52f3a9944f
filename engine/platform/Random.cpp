#include "engine/platform/Random.h"

#include <cstdlib>

namespace engine {

namespace {

std::function<uint32_t()>& randomSource() {
    static std::function<uint32_t()> source;
    return source;
}

}  // namespace

uint32_t Random::next() {
    if (randomSource()) return randomSource()();
    return ::arc4random();
}

void Random::setSource(std::function<uint32_t()> source) {
    randomSource() = std::move(source);
}

}  // namespace engine
