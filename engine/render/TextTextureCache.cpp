#include "engine/render/TextTextureCache.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/Log.h"
#include "engine/platform/SystemFontMeasurer.h"
#include "engine/scene/Label.h"

namespace engine {

namespace {

// Frames a picture is kept after the last label that drew it.
constexpr unsigned KEEP_FRAMES = 120;

}  // namespace

TextTextureCache::TextTextureCache(SDL_Renderer* renderer) : _renderer(renderer) {
    if (TTF_Init() != 0) log("Renderer: cannot start SDL_ttf: %s", TTF_GetError());
}

TextTextureCache::~TextTextureCache() {
    for (auto& [key, entry] : _textures)
        if (entry.texture) SDL_DestroyTexture(entry.texture);
    for (auto& [key, font] : _fonts)
        if (font) TTF_CloseFont(font);
    TTF_Quit();
}

SDL_Texture* TextTextureCache::get(const Label& label, float contentScale) {
    if (label.getString().empty()) return nullptr;
    Key key{SystemFontMeasurer::fontFileFor(label.getString(), label.getSystemFontName()),
            std::max(1, static_cast<int>(std::lround(label.getSystemFontSize() * contentScale))), label.getString()};
    auto found = _textures.find(key);
    if (found == _textures.end()) found = _textures.emplace(key, Entry{render(key), _frame}).first;
    found->second.lastFrame = _frame;
    return found->second.texture;
}

void TextTextureCache::endFrame() {
    for (auto entry = _textures.begin(); entry != _textures.end();) {
        if (_frame - entry->second.lastFrame > KEEP_FRAMES) {
            if (entry->second.texture) SDL_DestroyTexture(entry->second.texture);
            entry = _textures.erase(entry);
        } else {
            ++entry;
        }
    }
    ++_frame;
}

TTF_Font* TextTextureCache::font(const std::string& file, int pixelSize) {
    auto found = _fonts.find({file, pixelSize});
    if (found != _fonts.end()) return found->second;
    TTF_Font* opened = file.empty() ? nullptr : TTF_OpenFont(file.c_str(), pixelSize);
    if (!opened) log("Renderer: cannot open font '%s': %s", file.c_str(), TTF_GetError());
    _fonts.emplace(std::make_pair(file, pixelSize), opened);
    return opened;
}

SDL_Texture* TextTextureCache::render(const Key& key) {
    TTF_Font* textFont = font(key.fontFile, key.pixelSize);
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
