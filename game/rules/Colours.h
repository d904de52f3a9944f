#pragma once

#include <array>
#include <string_view>

// Colour codes of the blocks: 0 is inert, 1 to 5 have a colour button each.
namespace Colours {

constexpr int kInert = 0;
constexpr int kRed = 1;
constexpr int kOrange = 2;
constexpr int kGreen = 3;
constexpr int kBlue = 4;
constexpr int kPurple = 5;

constexpr int kFirst = kRed;
constexpr int kLast = kPurple;
// Colours with a button.
constexpr int kCount = kLast - kFirst + 1;
// Codes a cell can hold, the inert one included.
constexpr int kCodeCount = kLast + 1;

constexpr std::array<std::string_view, kCodeCount> kNames = {"inert", "red", "orange", "green", "blue", "purple"};

constexpr std::string_view name(int colour) { return kNames[colour]; }

}  // namespace Colours
