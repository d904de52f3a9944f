#pragma once
#include <SDL.h>

#include <vector>

namespace engine {

// Collects quads that share one texture (or none) and one blend mode and sends them to
// SDL_RenderGeometry in one call. A quad with another texture or blend mode, or flush(), sends
// what has been collected. Opaque quads go without blending: the same pixels, drawn faster;
// an upright opaque quad of one colour is a plain rectangle fill.
class GeometryBatch {
public:
    // `fillRects`: upright opaque colour quads become rectangle fills.
    GeometryBatch(SDL_Renderer* renderer, bool fillRects) : _renderer(renderer), _fillRects(fillRects) {}

    // Corners in order: bottom left, bottom right, top left, top right (any winding works).
    // `opaque`: every pixel the quad draws has alpha 255.
    void addQuad(SDL_Texture* texture, const SDL_Vertex (&corners)[4], bool opaque);
    void flush();

    unsigned drawCalls() const { return _drawCalls; }
    unsigned quads() const { return _quads; }
    void resetCounts() {
        _drawCalls = 0;
        _quads = 0;
    }

private:
    void addFan(const SDL_Vertex (&corners)[4]);
    void fillRect(const SDL_FRect& rect, SDL_Color color);

    SDL_Renderer* _renderer;
    bool _fillRects;
    SDL_Texture* _texture = nullptr;
    bool _opaque = false;
    std::vector<SDL_Vertex> _vertices;
    std::vector<int> _indices;
    unsigned _drawCalls = 0;
    unsigned _quads = 0;
};

}  // namespace engine
