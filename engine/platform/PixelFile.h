#pragma once
#include <cstddef>

namespace engine {

// A picture kept as its pixels: the header (MAGIC, then width and height, 32 bits each,
// little-endian), then width x height pixels of 4 bytes, R G B A with straight (not
// premultiplied) alpha, rows from the top. The browser page writes its sheets so, decoded by the
// browser's own decoder, where the game looks for the PNG; a reader tells the two apart by their
// first bytes, as it tells PNG from any other format. The file is handed over: it holds the whole
// picture's memory, so the reader removes it once read, and the page writes it again when the
// game needs the picture again (a new canvas after a lost WebGL context).
struct PixelFile {
    static constexpr char MAGIC[] = "TSLNRGBA";
    static constexpr size_t MAGIC_BYTES = sizeof(MAGIC) - 1;
    static constexpr size_t HEADER_BYTES = MAGIC_BYTES + 8;
};

}  // namespace engine
