/*
 * Turns a picture path into a texture plus a map of its opaque pixels, and remembers both. A
 * lookup that misses goes through the header check, the decode, the upload and the opacity scan in
 * that order; a failure in one of the first three leaves a sheet without a texture, which is
 * stored like a good one. Questions about the opacity of an area are answered from the map in
 * memory, and each answer is stored in the sheet.
 */
#include "engine/render/TextureCache.h"

#include <SDL_image.h>

#include "engine/platform/Log.h"
#include "engine/platform/PictureSize.h"

namespace engine {

namespace {

// Reads 32-bit pictures with an alpha channel as they are; converts any other first.
std::vector<bool> opaquePixels(SDL_Surface* picture) {
    std::vector<bool> opaque;
    // The scan compares whole 32-bit words with one mask. With a mask of 0 every pixel would pass
    // as opaque.
    bool readable = picture->format->BytesPerPixel == 4 && picture->format->Amask != 0;
    SDL_Surface* pixels = readable ? picture : SDL_ConvertSurfaceFormat(picture, SDL_PIXELFORMAT_ARGB8888, 0);
    // The map stays empty here, and isOpaque then answers false for every area of the sheet.
    if (!pixels) return opaque;
    Uint32 alpha = pixels->format->Amask;
    opaque.reserve(static_cast<size_t>(pixels->w) * pixels->h);
    for (int y = 0; y < pixels->h; ++y) {
        // Rows are stepped by pitch, in bytes, because a row may be padded beyond its pixels.
        auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(pixels->pixels) + y * pixels->pitch);
        for (int x = 0; x < pixels->w; ++x) opaque.push_back((row[x] & alpha) == alpha);
    }
    if (pixels != picture) SDL_FreeSurface(pixels);
    return opaque;
}

// The picture is decoded only when its header says it is a PNG of a size the engine takes.
TextureCache::Sheet load(SDL_Renderer* renderer, const std::string& path) {
    TextureCache::Sheet sheet;
    auto size = PictureSize::ofPng(path);
    if (!size) {
        log("Renderer: cannot load texture %s: not a PNG picture", path.c_str());
        return sheet;
    }
    if (size->isTooLarge()) {
        log("Renderer: cannot load texture %s: %d x %d pixels is beyond %d a side or %lld MB decoded", path.c_str(),
            size->width, size->height, PictureSize::MAX_SIDE,
            static_cast<long long>(PictureSize::MAX_DECODED_BYTES >> 20));
        return sheet;
    }
    SDL_Surface* picture = IMG_Load(path.c_str());
    if (!picture) {
        log("Renderer: cannot load texture %s: %s", path.c_str(), IMG_GetError());
        return sheet;
    }
    sheet.texture = SDL_CreateTextureFromSurface(renderer, picture);
    if (!sheet.texture) log("Renderer: cannot make a texture of %s: %s", path.c_str(), SDL_GetError());
    if (sheet.texture) {
        sheet.width = picture->w;
        sheet.height = picture->h;
        sheet.opaque = opaquePixels(picture);
    }
    SDL_FreeSurface(picture);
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
        // A failed load is stored too, so later calls do not read the file again.
        found = _sheets.emplace(path, load(_renderer, path)).first;
    }
    // The pointer outlives later insertions: an unordered_map keeps its elements in place when it
    // rehashes.
    return found->second.texture ? &found->second : nullptr;
}

bool TextureCache::Sheet::isOpaque(const SDL_Rect& area) {
    auto key = std::make_tuple(area.x, area.y, area.w, area.h);
    auto known = opaqueAreas.find(key);
    if (known != opaqueAreas.end()) return known->second;
    bool inside =
        area.x >= 0 && area.y >= 0 && area.w > 0 && area.h > 0 && area.x + area.w <= width && area.y + area.h <= height;
    // The size test keeps the loops from indexing an empty map.
    bool allOpaque = inside && opaque.size() == static_cast<size_t>(width) * height;
    for (int y = area.y; allOpaque && y < area.y + area.h; ++y)
        for (int x = area.x; allOpaque && x < area.x + area.w; ++x)
            allOpaque = opaque[static_cast<size_t>(y) * width + x];
    opaqueAreas.emplace(key, allOpaque);
    return allOpaque;
}

}  // namespace engine
