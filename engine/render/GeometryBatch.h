#pragma once
#include <SDL.h>

#include <vector>

namespace engine {

// Collects quads that share one texture (or none) and sends them to SDL_RenderGeometry in
// one call. A quad with another texture, or flush(), sends what has been collected.
class GeometryBatch {
public:
    explicit GeometryBatch(SDL_Renderer* renderer) : _renderer(renderer) {}

    // Corners in order: bottom left, bottom right, top left, top right (any winding works).
    void addQuad(SDL_Texture* texture, const SDL_Vertex (&corners)[4]);
    void flush();

    unsigned drawCalls() const { return _drawCalls; }
    void resetDrawCalls() { _drawCalls = 0; }

private:
    void addFan(const SDL_Vertex (&corners)[4]);

    SDL_Renderer* _renderer;
    SDL_Texture* _texture = nullptr;
    std::vector<SDL_Vertex> _vertices;
    std::vector<int> _indices;
    unsigned _drawCalls = 0;
};

}  // namespace engine
