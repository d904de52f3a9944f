#include "game/app/SheetDensity.h"

#include <algorithm>
#include <cmath>

namespace {
// An output a hair denser than a set (2.05 from rounding a window's size) still gets that set.
constexpr float kSlack = 0.1f;
}  // namespace

int SheetDensity::forOutput(float density) {
    if (!(density > kLeast)) return kLeast;
    return std::clamp(static_cast<int>(std::ceil(density - kSlack)), kLeast, kMost);
}

std::string SheetDensity::folder(int pixelsPerPoint) {
    return pixelsPerPoint <= kLeast ? "images" : "images-" + std::to_string(pixelsPerPoint) + "x";
}
