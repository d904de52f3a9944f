#pragma once
#include <cstdint>

namespace engine {

// The limits every property list read by the game and the tools is held to. Our largest file is
// 10 KB, nests three levels deep and holds under 500 nodes.
struct PlistLimits {
    // Larger files are refused before they are read.
    static constexpr std::uintmax_t kMaxBytes = 1 << 20;
    // Arrays and dictionaries nest at most this deep, the root being the first level.
    static constexpr int kMaxDepth = 32;
    // The nodes a file may expand to, a dictionary's keys counting as nodes. A binary list's
    // objects may be shared, and libplist copies each reference, so 1 KB can stand for billions.
    static constexpr std::uint64_t kMaxNodes = 250000;
};

}  // namespace engine
