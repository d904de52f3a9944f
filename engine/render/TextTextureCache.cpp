#include "engine/render/TextTextureCache.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/Log.h"
#include "engine/scene/Label.h"
#include "engine/sdl/FontFaces.h"
#include "engine/sdl/SystemFontMeasurer.h"

namespace engine {

namespace {

// Frames a picture is kept after the last label that drew it, and the memory the pictures may
// take at the end of a frame (the least recently drawn go first).
constexpr unsigned KEEP_FRAMES = 120;
constexpr size_t MAX_BYTES = 8u << 20;
// Frames between two sweeps for pictures kept too long: a sweep walks every picture.
constexpr unsigned SWEEP_FRAMES = 30;

// Counts four bytes per pixel: 200 x 50 gives 40,000. A null texture counts 0.
size_t bytesOf(SDL_Texture* texture) {
    int width = 0, height = 0;
    if (!texture || SDL_QueryTexture(texture, nullptr, nullptr, &width, &height) != 0) return 0;
    return static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
}

}  // namespace

TextTextureCache::~TextTextureCache() {
    for (auto& [key, entry] : _textures)
        if (entry.texture) SDL_DestroyTexture(entry.texture);
}

SDL_Texture* TextTextureCache::get(const Label& label, float contentScale) {
    if (label.getString().empty()) return nullptr;
    // 17.3 points at scale 1.5 is 25.95, so the key holds 26 pixels. Labels with equal keys share
    // one texture.
    Key key{SystemFontMeasurer::fontFileFor(label.getString(), label.getSystemFontName()),
            std::max(1, static_cast<int>(std::lround(label.getSystemFontSize() * contentScale))), label.getString()};
    auto found = _textures.find(key);
    if (found == _textures.end()) {
        SDL_Texture* texture = render(key);
        _bytes += bytesOf(texture);
        // A failed render is stored as null too, so it is not tried and logged again while the
        // label keeps being drawn.
        found = _textures.emplace(key, Entry{texture, _frame}).first;
    }
    found->second.lastFrame = _frame;
    return found->second.texture;
}

void TextTextureCache::endFrame() {
    if (_frame % SWEEP_FRAMES == 0) dropUnused();
    while (_bytes > MAX_BYTES) {
        auto oldest = std::min_element(_textures.begin(), _textures.end(), [](const auto& a, const auto& b) {
            return a.second.lastFrame < b.second.lastFrame;
        });
        if (oldest == _textures.end() || oldest->second.lastFrame == _frame) break;  // all drawn this frame
        drop(oldest);
    }
    ++_frame;
}

void TextTextureCache::dropUnused() {
    for (auto entry = _textures.begin(); entry != _textures.end();) {
        if (_frame - entry->second.lastFrame > KEEP_FRAMES)
            entry = drop(entry);
        else
            ++entry;
    }
}

// Returns the entry after the erased one, which lets endFrame() go on with its loop.
std::map<TextTextureCache::Key, TextTextureCache::Entry>::iterator TextTextureCache::drop(
    std::map<Key, Entry>::iterator entry) {
    if (entry->second.texture) {
        _bytes -= bytesOf(entry->second.texture);
        SDL_DestroyTexture(entry->second.texture);
    }
    return _textures.erase(entry);
}

// The text is drawn white, so vertex colours can tint it.
SDL_Texture* TextTextureCache::render(const Key& key) {
    TTF_Font* textFont = FontFaces::shared().at(key.fontFile, key.pixelSize);
    if (!textFont) return nullptr;
    // Wrap length 0: lines break at the text's own line breaks only.
    SDL_Surface* surface = TTF_RenderUTF8_Blended_Wrapped(textFont, key.text.c_str(), SDL_Color{255, 255, 255, 255}, 0);
    if (!surface) {
        log("Renderer: cannot draw text \"%s\": %s", key.text.c_str(), TTF_GetError());
        return nullptr;
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(_renderer, surface);
    SDL_FreeSurface(surface);
    return texture;
}

}  // namespace engine
