#pragma once

#include <array>

// The first stage's guide lets the player press exactly these buttons, in this order:
// green, blue, orange, red, green. The board, the stage tool and the tests read them here.
namespace Tutorial {

constexpr int kStage = 1;
constexpr std::array<int, 5> kGuidedTaps = {3, 4, 2, 1, 3};
constexpr int kGuidedTapCount = static_cast<int>(kGuidedTaps.size());

}  // namespace Tutorial
