#include "engine/sdl/FontFaces.h"

#include <SDL_ttf.h>

#include "engine/platform/Log.h"

namespace engine {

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
        if (!face.font) log("FontFaces: cannot open '%s': %s", file.c_str(), TTF_GetError());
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
