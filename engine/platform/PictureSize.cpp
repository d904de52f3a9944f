#include "engine/platform/PictureSize.h"

#include <algorithm>
#include <array>
#include <fstream>

namespace engine {

namespace {

// The signature, then the first chunk's length and type "IHDR", then width and height.
constexpr std::array<unsigned char, 8> PNG_SIGNATURE = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr size_t HEADER_BYTES = 24;

uint32_t bigEndian(const unsigned char* bytes) {
    return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

}  // namespace

std::optional<PictureSize> PictureSize::ofPng(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::array<unsigned char, HEADER_BYTES> header{};
    if (!file.read(reinterpret_cast<char*>(header.data()), header.size())) return std::nullopt;
    if (!std::equal(PNG_SIGNATURE.begin(), PNG_SIGNATURE.end(), header.begin())) return std::nullopt;
    if (std::string(header.begin() + 12, header.begin() + 16) != "IHDR") return std::nullopt;
    const uint32_t width = bigEndian(&header[16]), height = bigEndian(&header[20]);
    // The format allows up to 2^31 - 1 a side; anything larger is damage.
    if (width > INT32_MAX || height > INT32_MAX) return std::nullopt;
    return PictureSize{static_cast<int>(width), static_cast<int>(height)};
}

bool PictureSize::isTooLarge() const {
    return width <= 0 || height <= 0 || width > MAX_SIDE || height > MAX_SIDE ||
           int64_t{width} * height * 4 > MAX_DECODED_BYTES;
}

}  // namespace engine
