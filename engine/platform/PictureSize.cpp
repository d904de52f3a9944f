/*
 * Reads the first bytes of a picture file and takes the declared width and height from them,
 * trying the PixelFile layout first and then PNG. Limits are left to isTooLarge, so a size that
 * PictureSize::of returns may still be 0 or far too big to decode.
 */
#include "engine/platform/PictureSize.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>

#include "engine/platform/PixelFile.h"

namespace engine {

namespace {

// A PNG's signature, then its first chunk's length and type "IHDR", then width and height.
constexpr std::array<unsigned char, 8> PNG_SIGNATURE = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// 8 + 4 + 4 + 4 + 4 bytes; the assertion below makes sure the same buffer holds a PixelFile
// header.
constexpr size_t HEADER_BYTES = 24;
static_assert(PixelFile::HEADER_BYTES <= HEADER_BYTES);

// The bytes 00 00 04 00 give 1024; littleEndian needs 00 04 00 00 for the same number.
uint32_t bigEndian(const unsigned char* bytes) {
    return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

uint32_t littleEndian(const unsigned char* bytes) {
    return uint32_t{bytes[3]} << 24 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[1]} << 8 | bytes[0];
}

// The format allows up to 2^31 - 1 a side (PNG) or 2^32 - 1 (PixelFile); anything larger is damage.
std::optional<PictureSize> sizeOf(uint32_t width, uint32_t height, PictureSize::Format format) {
    if (width > INT32_MAX || height > INT32_MAX) return std::nullopt;
    return PictureSize{static_cast<int>(width), static_cast<int>(height), format};
}

}  // namespace

std::optional<PictureSize> PictureSize::of(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::array<unsigned char, HEADER_BYTES> header{};
    file.read(reinterpret_cast<char*>(header.data()), header.size());
    // 0 for a file that does not open, and the real length of a short one, so the buffer's zero
    // filling is not taken for file content below.
    const auto read = static_cast<size_t>(file.gcount());
    if (read >= PixelFile::HEADER_BYTES && std::memcmp(header.data(), PixelFile::MAGIC, PixelFile::MAGIC_BYTES) == 0)
        return sizeOf(littleEndian(&header[PixelFile::MAGIC_BYTES]), littleEndian(&header[PixelFile::MAGIC_BYTES + 4]),
                      Format::PIXEL_FILE);
    if (read < HEADER_BYTES) return std::nullopt;
    if (!std::equal(PNG_SIGNATURE.begin(), PNG_SIGNATURE.end(), header.begin())) return std::nullopt;
    if (std::string(header.begin() + 12, header.begin() + 16) != "IHDR") return std::nullopt;
    return sizeOf(bigEndian(&header[16]), bigEndian(&header[20]), Format::PNG);
}

bool PictureSize::isTooLarge() const {
    // 8192 x 2048 pixels take exactly 67,108,864 bytes and pass; one more row is refused.
    return width <= 0 || height <= 0 || width > MAX_SIDE || height > MAX_SIDE ||
           int64_t{width} * height * 4 > MAX_DECODED_BYTES;
}

}  // namespace engine
