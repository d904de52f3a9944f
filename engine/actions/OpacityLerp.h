#pragma once
#include <cmath>
#include <cstdint>

namespace engine {

// Opacity between two values, rounded; exactly `to` at progress 1.
inline uint8_t lerpOpacity(uint8_t from, uint8_t to, float progress) {
    if (progress >= 1) return to;
    if (progress <= 0) return from;
    float value = static_cast<float>(from) + (static_cast<float>(to) - static_cast<float>(from)) * progress;
    long rounded = std::lround(value);
    if (rounded < 0) rounded = 0;
    if (rounded > 255) rounded = 255;
    return static_cast<uint8_t>(rounded);
}

}  // namespace engine
