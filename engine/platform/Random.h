#pragma once
#include <cstdint>
#include <functional>

namespace engine {

// 32-bit random values from arc4random; tests replace the source.
class Random {
public:
    static uint32_t next();
    static void setSource(std::function<uint32_t()> source);  // empty restores arc4random
};

}  // namespace engine
