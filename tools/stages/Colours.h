#pragma once

#include <array>
#include <string_view>

// Colour codes of the blocks: 0 is inert, 1 to 5 have a colour button each.
namespace Colours {

constexpr int kInert = 0;
constexpr int kFirst = 1;
constexpr int kLast = 5;
constexpr int kCount = 5;

constexpr std::array<std::string_view, kLast + 1> kNames = {"inert", "red", "orange", "green", "blue", "purple"};

constexpr std::string_view name(int colour) { return kNames[colour]; }

}  // namespace Colours
