#include "engine/platform/Random.h"

#include <cstdlib>
#ifdef __EMSCRIPTEN__
#include <unistd.h>
#endif

namespace engine {

namespace {

#ifdef __EMSCRIPTEN__
// The browser's C library has no arc4random; getentropy draws from the browser's crypto source.
uint32_t systemRandom() {
    uint32_t value = 0;
    getentropy(&value, sizeof value);
    return value;
}
#else
uint32_t systemRandom() { return ::arc4random(); }
#endif

std::function<uint32_t()>& randomSource() {
    static std::function<uint32_t()> source;
    return source;
}

}  // namespace

uint32_t Random::next() {
    if (randomSource()) return randomSource()();
    return systemRandom();
}

void Random::setSource(std::function<uint32_t()> source) { randomSource() = std::move(source); }

}  // namespace engine
