#include "engine/sdl/FontFaces.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/platform/Log.h"

namespace engine {

namespace {

uint32_t bigEndian32(const unsigned char* bytes) {
    return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

// True when every table of the font (each font of a collection) lies inside the file: a file cut
// off part way still opens, its tables being read lazily, and then draws blank labels.
bool isWhole(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(file, error);
    auto read = [&in](uint64_t offset, unsigned char* bytes, size_t count) {
        return static_cast<bool>(
            in.seekg(static_cast<std::streamoff>(offset)).read(reinterpret_cast<char*>(bytes), count));
    };
    unsigned char header[12];
    if (error || !read(0, header, sizeof header)) return false;
    std::vector<uint64_t> fonts{0};
    if (std::string(header, header + 4) == "ttcf") {
        fonts.assign(std::min<uint32_t>(bigEndian32(header + 8), 1024), 0);
        for (size_t font = 0; font < fonts.size(); ++font) {
            unsigned char offset[4];
            if (!read(12 + 4 * font, offset, 4)) return false;
            fonts[font] = bigEndian32(offset);
        }
    }
    for (uint64_t font : fonts) {
        unsigned char directory[12];
        if (!read(font, directory, sizeof directory)) return false;
        const unsigned tables = directory[4] << 8 | directory[5];
        for (unsigned table = 0; table < tables; ++table) {
            unsigned char record[16];
            if (!read(font + 12 + 16 * table, record, sizeof record)) return false;
            if (uint64_t{bigEndian32(record + 8)} + bigEndian32(record + 12) > size) return false;
        }
    }
    return true;
}

}  // namespace

FontFaces& FontFaces::shared() {
    static FontFaces faces;
    return faces;
}

// SDL_ttf counts its users: the faces keep it running until they are closed.
FontFaces::FontFaces() {
    _ready = TTF_Init() == 0;
    if (!_ready) log("FontFaces: cannot start SDL_ttf: %s", TTF_GetError());
}

FontFaces::~FontFaces() {
    for (auto& [file, face] : _faces)
        if (face.font) TTF_CloseFont(face.font);
    if (_ready) TTF_Quit();
}

TTF_Font* FontFaces::at(const std::string& file, int pixelSize) {
    if (!_ready || file.empty()) return nullptr;
    auto found = _faces.find(file);
    if (found == _faces.end()) {
        Face face{TTF_OpenFont(file.c_str(), pixelSize), pixelSize};
        if (!face.font) {
            log("FontFaces: cannot open '%s': %s", file.c_str(), TTF_GetError());
        } else if (!isWhole(file)) {
            log("FontFaces: '%s' is cut off: its tables reach past its end", file.c_str());
            TTF_CloseFont(face.font);
            face.font = nullptr;
        }
        found = _faces.emplace(file, face).first;
    }
    Face& face = found->second;
    if (!face.font) return nullptr;
    // Setting a size drops the face's glyph cache, so it is set only when it changes.
    if (face.pixelSize != pixelSize) {
        if (TTF_SetFontSize(face.font, pixelSize) != 0) {
            log("FontFaces: cannot set '%s' to %d pixels: %s", file.c_str(), pixelSize, TTF_GetError());
            return nullptr;
        }
        face.pixelSize = pixelSize;
    }
    return face.font;
}

}  // namespace engine
