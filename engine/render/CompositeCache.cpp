/*
 * Replaces repeated picture draws with opaque textures, keyed by what decides their pixels apart
 * from where they show. get() records each request and, once a picture was also asked for in the
 * drawing before, has make() render it through the cache's own batch. endDrawing() then prunes
 * waiting entries, enforces the memory cap and advances the counter that requests are measured
 * against. It may destroy textures that get() returned, so it has to come after the drawing that
 * uses them.
 */
#include "engine/render/CompositeCache.h"

#include <cstring>

#include "engine/platform/Log.h"

namespace engine {

namespace {

// The largest composite made: the big pictures of the map are the backdrop's to keep.
constexpr size_t MAX_PICTURE_BYTES = 512u << 10;

uint32_t bitsOf(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Each channel is widened before its shift, as 255 << 24 would not fit a signed int. Opaque red
// packs to 0xFF0000FF.
uint32_t packed(const SDL_Color& color) {
    return static_cast<uint32_t>(color.r) << 24 | static_cast<uint32_t>(color.g) << 16 |
           static_cast<uint32_t>(color.b) << 8 | color.a;
}

}  // namespace

CompositeCache::CompositeCache(SDL_Renderer* renderer, Uint32 outputFormat)
    : _renderer(renderer), _format(outputFormat), _batch(renderer, true) {}

// The renderer must outlive the cache, whose textures belong to it. Waiting and failed entries
// hold no texture.
CompositeCache::~CompositeCache() {
    for (auto& [key, entry] : _entries)
        if (entry.texture) SDL_DestroyTexture(entry.texture);
}

bool CompositeCache::worksFor(SDL_Renderer* renderer, Uint32 outputFormat) {
    SDL_RendererInfo info{};
    return renderer && SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_TARGETTEXTURE) &&
           (outputFormat == SDL_PIXELFORMAT_ARGB8888 || outputFormat == SDL_PIXELFORMAT_RGB888);
}

CompositeCache::Key CompositeCache::keyOf(SDL_Texture* texture, const SDL_Vertex (&corners)[4], bool opaque,
                                          const SDL_Color* base, int width, int height) {
    Key key{};
    auto address = reinterpret_cast<uintptr_t>(texture);
    key[0] = static_cast<uint32_t>(address);
    // Widened to 64 bits first: shifting a 32-bit address by 32 would be undefined.
    key[1] = static_cast<uint32_t>(static_cast<uint64_t>(address) >> 32);
    for (int corner = 0; corner < 4; ++corner) {
        key[2 + 2 * corner] = bitsOf(corners[corner].tex_coord.x);
        key[3 + 2 * corner] = bitsOf(corners[corner].tex_coord.y);
    }
    key[10] = static_cast<uint32_t>(width);
    key[11] = static_cast<uint32_t>(height);
    key[12] = packed(corners[0].color);
    key[13] = base ? packed(*base) : 0;
    // Tells a missing base from a fully transparent black one, as both leave 0 in the word before.
    key[14] = base ? 1 : 0;
    key[15] = opaque ? 1 : 0;
    return key;
}

SDL_Texture* CompositeCache::get(SDL_Texture* texture, const SDL_Vertex (&corners)[4], bool opaque,
                                 const SDL_Color* base, GeometryBatch& pending) {
    // Corner 2 is the top left and corner 1 the bottom right: (10, 20) and (74, 52) give 64 x 32
    // pixels, 8192 bytes.
    const float left = corners[2].position.x, top = corners[2].position.y;
    const int width = static_cast<int>(corners[1].position.x - left);
    const int height = static_cast<int>(corners[1].position.y - top);
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    if (width <= 0 || height <= 0 || bytes > MAX_PICTURE_BYTES) return nullptr;

    auto [found, added] = _entries.try_emplace(keyOf(texture, corners, opaque, base, width, height));
    Entry& entry = found->second;
    // Must be worked out before lastAsked is overwritten. A picture asked for in drawing 7 is made
    // in drawing 8; if it skips 8, a request in 9 starts the wait again. A second request within
    // one drawing does not count as a repeat.
    const bool askedBefore = !added && entry.lastAsked + 1 == _drawing;
    entry.lastAsked = _drawing;
    if (entry.texture || entry.failed || !askedBefore) return entry.texture;

    pending.flush();
    entry.texture = make(texture, corners, opaque, base, width, height);
    entry.failed = !entry.texture;  // drawn as it is from then on, not tried (and logged) again
    if (entry.failed) return nullptr;
    // Only entries with a texture add to _bytes, and dropOldest() subtracts the same amount.
    entry.bytes = bytes;
    _bytes += bytes;
    return entry.texture;
}

// Draws the quad moved to the corner of a texture of its size, as it is drawn on the output.
SDL_Texture* CompositeCache::make(SDL_Texture* texture, const SDL_Vertex (&corners)[4], bool opaque,
                                  const SDL_Color* base, int width, int height) {
    SDL_Texture* composite = SDL_CreateTexture(_renderer, _format, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!composite) {
        log("Renderer: cannot make a %d x %d composite: %s", width, height, SDL_GetError());
        return nullptr;
    }
    SDL_Texture* target = SDL_GetRenderTarget(_renderer);
    if (SDL_SetRenderTarget(_renderer, composite) != 0) {
        log("Renderer: cannot draw into a composite: %s", SDL_GetError());
        SDL_DestroyTexture(composite);
        return nullptr;
    }
    // Without a base the picture is opaque and paints over the black.
    SDL_Color fill = base ? *base : SDL_Color{0, 0, 0, 255};
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(_renderer, fill.r, fill.g, fill.b, fill.a);
    SDL_RenderFillRect(_renderer, nullptr);
    SDL_Vertex moved[4];
    for (int corner = 0; corner < 4; ++corner) {
        moved[corner] = corners[corner];
        moved[corner].position.x -= corners[2].position.x;
        moved[corner].position.y -= corners[2].position.y;
    }
    _batch.addQuad(texture, moved, opaque);
    // Has to be sent before the old target is restored, or the quad would land there instead.
    _batch.flush();
    SDL_SetRenderTarget(_renderer, target);
    SDL_SetTextureBlendMode(composite, SDL_BLENDMODE_NONE);
    return composite;
}

// Needs at least one entry with a texture, which holds whenever _bytes is above the cap.
void CompositeCache::dropOldest() {
    auto oldest = _entries.end();
    for (auto entry = _entries.begin(); entry != _entries.end(); ++entry)
        if (entry->second.texture && (oldest == _entries.end() || entry->second.lastAsked < oldest->second.lastAsked))
            oldest = entry;
    SDL_DestroyTexture(oldest->second.texture);
    _bytes -= oldest->second.bytes;
    _entries.erase(oldest);
}

void CompositeCache::endDrawing() {
    // Pictures asked for in this drawing only wait for the next one; older ones are gone.
    for (auto entry = _entries.begin(); entry != _entries.end();) {
        // Failed entries stay, as forgetting them would let get() try again.
        if (!entry->second.texture && !entry->second.failed && entry->second.lastAsked != _drawing)
            entry = _entries.erase(entry);
        else
            ++entry;
    }
    // Between drawings no composite is in use: the least recently used go beyond the cap.
    while (_bytes > MAX_BYTES) dropOldest();
    // Advanced last, because the pruning above compares with the drawing that just ended.
    ++_drawing;
}

}  // namespace engine
