#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace engine {

// The size a picture (a PNG or a PixelFile) declares in its header, read without decoding it, and the largest
// picture the engine decodes: the shipped sheets are under 2000 pixels a side, and a small file
// may declare a picture of gigabytes.
struct PictureSize {
    static constexpr int MAX_SIDE = 8192;
    static constexpr int64_t MAX_DECODED_BYTES = int64_t{64} << 20;

    enum class Format { PNG, PIXEL_FILE };

    int width = 0;
    int height = 0;
    Format format = Format::PNG;

    // nullopt when the file cannot be read or is neither a PNG nor a PixelFile.
    static std::optional<PictureSize> of(const std::string& path);
    // True when a side is 0 or beyond MAX_SIDE, or the decoded pixels (4 bytes each) beyond
    // MAX_DECODED_BYTES.
    bool isTooLarge() const;
};

}  // namespace engine
