#include "engine/render/GeometryBatch.h"

namespace engine {

void GeometryBatch::addQuad(SDL_Texture* texture, const SDL_Vertex (&corners)[4]) {
    if (texture != _texture) {
        flush();
        _texture = texture;
    }
    int first = static_cast<int>(_vertices.size());
    _vertices.insert(_vertices.end(), corners, corners + 4);
    for (int corner : {0, 1, 2, 2, 1, 3}) _indices.push_back(first + corner);
}

void GeometryBatch::flush() {
    if (_vertices.empty()) return;
    SDL_RenderGeometry(_renderer, _texture, _vertices.data(), static_cast<int>(_vertices.size()), _indices.data(),
                       static_cast<int>(_indices.size()));
    ++_drawCalls;
    _vertices.clear();
    _indices.clear();
}

}  // namespace engine
