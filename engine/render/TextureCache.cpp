/*
 * Keeps one SDL texture per sheet path, made from the surfaces SheetDecoder delivers, until the
 * cache is destroyed. get obtains the sheet it needs at once, waiting or decoding if it must,
 * while makeDecodedTexture turns at most one sheet per call into a texture ahead of need.
 */
#include "engine/render/TextureCache.h"

#include <utility>

#include "engine/platform/Log.h"

namespace engine {

namespace {

// Takes over decoded.picture and frees it whether or not the texture could be made.
TextureCache::Sheet textureOf(SDL_Renderer* renderer, const std::string& path, DecodedSheet decoded) {
    TextureCache::Sheet sheet;
    if (!decoded.picture) return sheet;
    sheet.texture = SDL_CreateTextureFromSurface(renderer, decoded.picture);
    if (!sheet.texture) log("Renderer: cannot make a texture of %s: %s", path.c_str(), SDL_GetError());
    if (sheet.texture) {
        sheet.width = decoded.picture->w;
        sheet.height = decoded.picture->h;
        sheet.opaque = std::move(decoded.opaque);
    }
    SDL_FreeSurface(decoded.picture);
    return sheet;
}

}  // namespace

TextureCache::~TextureCache() {
    for (auto& [path, sheet] : _sheets)
        if (sheet.texture) SDL_DestroyTexture(sheet.texture);
}

TextureCache::Sheet* TextureCache::get(const std::string& path) {
    auto found = _sheets.find(path);
    if (found == _sheets.end()) {
        // A failed sheet is stored as well, with a null texture, so later calls return nullptr
        // without decoding again.
        found = _sheets.emplace(path, textureOf(_renderer, path, _decoder.take(path))).first;
    }
    return found->second.texture ? &found->second : nullptr;
}

void TextureCache::makeDecodedTexture() {
    std::string path;
    DecodedSheet decoded;
    if (_decoder.takeDecoded(path, decoded)) _sheets.emplace(path, textureOf(_renderer, path, std::move(decoded)));
}

bool TextureCache::Sheet::isOpaque(const SDL_Rect& area) {
    auto key = std::make_tuple(area.x, area.y, area.w, area.h);
    auto known = opaqueAreas.find(key);
    if (known != opaqueAreas.end()) return known->second;
    bool inside =
        area.x >= 0 && area.y >= 0 && area.w > 0 && area.h > 0 && area.x + area.w <= width && area.y + area.h <= height;
    // A map of another size, such as the empty one left by a failed conversion, counts as not
    // opaque.
    bool allOpaque = inside && opaque.size() == static_cast<size_t>(width) * height;
    for (int y = area.y; allOpaque && y < area.y + area.h; ++y)
        for (int x = area.x; allOpaque && x < area.x + area.w; ++x)
            allOpaque = opaque[static_cast<size_t>(y) * width + x];
    opaqueAreas.emplace(key, allOpaque);
    return allOpaque;
}

}  // namespace engine
