#pragma once
#include <SDL.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>

#include "engine/render/GeometryBatch.h"

namespace engine {

// Pictures of a software renderer drawn once at the pixel size they show and then copied
// instead of scaled and blended again: a sheet picture that is drawn the same way drawing after
// drawing (the board's blocks, the buttons), over one plain colour or, when it is opaque, over
// anything. A composite is made by the same SDL calls as the picture itself, into a texture
// filled with that colour, so that its copy leaves exactly the pixels the picture would. Every
// composite is opaque, so it is made in the output's pixel format: its copy is a plain copy of
// rows, with no conversion of each pixel.
//
// A composite is made when a picture is asked for in two drawings in a row, so that the
// passing sizes of an animation make none; the least recently used go beyond a memory cap.
class CompositeCache {
public:
    // At most this much memory stays in composites between drawings (4 bytes a pixel).
    static constexpr size_t MAX_BYTES = 8u << 20;

    // `outputFormat`: the pixel format of the output the composites are copied to.
    CompositeCache(SDL_Renderer* renderer, Uint32 outputFormat);
    ~CompositeCache();
    CompositeCache(const CompositeCache&) = delete;
    CompositeCache& operator=(const CompositeCache&) = delete;

    // Whether pictures drawn into an output of that pixel format can be copied from composites:
    // its colour channels are ARGB8888's (composites blend in that format) and the renderer
    // draws into textures.
    static bool worksFor(SDL_Renderer* renderer, Uint32 outputFormat);

    // The composite of the upright quad (corners on whole pixels, texture the right way up)
    // over `base`, or alone when `base` is nullptr (an opaque picture); nullptr when there is
    // none yet. Making one flushes `pending` first: it draws into another target.
    SDL_Texture* get(SDL_Texture* texture, const SDL_Vertex (&corners)[4], bool opaque, const SDL_Color* base,
                     GeometryBatch& pending);
    // Ends a drawing: what was asked for in it may be made in the next one, and the least
    // recently used composites beyond the memory cap are dropped.
    void endDrawing();
    // The memory the composites take now.
    size_t bytes() const { return _bytes; }

private:
    using Key = std::array<uint32_t, 16>;
    struct Entry {
        SDL_Texture* texture = nullptr;
        unsigned lastAsked = 0;
        size_t bytes = 0;
        bool failed = false;
    };
    static Key keyOf(SDL_Texture* texture, const SDL_Vertex (&corners)[4], bool opaque, const SDL_Color* base,
                     int width, int height);
    SDL_Texture* make(SDL_Texture* texture, const SDL_Vertex (&corners)[4], bool opaque, const SDL_Color* base,
                      int width, int height);
    void dropOldest();

    SDL_Renderer* _renderer;
    Uint32 _format;
    GeometryBatch _batch;
    std::map<Key, Entry> _entries;
    unsigned _drawing = 1;
    size_t _bytes = 0;
};

}  // namespace engine
