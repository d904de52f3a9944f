#include "engine/render/GeometryBatch.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

namespace {

// SDL's software renderer draws two triangles that make an upright rectangle as a plain
// rectangle copy between the texture coordinates of two opposite corners. That is wrong when
// the texture runs across the rectangle (a frame stored turned in its sheet, or a node turned
// by 90 degrees): such quads must not reach it as two triangles.
bool textureRunsAcross(const SDL_Vertex (&corners)[4]) {
    const SDL_FPoint& from = corners[0].position;
    const SDL_FPoint& along = corners[1].position;
    const SDL_FPoint& up = corners[2].position;
    bool upright = (from.y == along.y && from.x == up.x) || (from.x == along.x && from.y == up.y);
    bool textureAlongX = corners[0].tex_coord.y == corners[1].tex_coord.y;
    bool edgeAlongX = from.y == along.y;
    return upright && textureAlongX != edgeAlongX;
}

// The rectangle an upright quad covers, if it is one.
bool uprightRect(const SDL_Vertex (&corners)[4], SDL_FRect& rect) {
    const SDL_FPoint &a = corners[0].position, &b = corners[1].position, &c = corners[2].position,
                     &d = corners[3].position;
    bool upright = (a.y == b.y && c.y == d.y && a.x == c.x && b.x == d.x) ||
                   (a.x == b.x && c.x == d.x && a.y == c.y && b.y == d.y);
    if (!upright) return false;
    rect = SDL_FRect{std::min(a.x, d.x), std::min(a.y, d.y), std::abs(d.x - a.x), std::abs(d.y - a.y)};
    return true;
}

}  // namespace

void GeometryBatch::addQuad(SDL_Texture* texture, const SDL_Vertex (&corners)[4], bool opaque) {
    SDL_FRect rect;
    if (_fillRects && !texture && opaque && uprightRect(corners, rect)) {
        fillRect(rect, corners[0].color);
        return;
    }
    if (texture != _texture || opaque != _opaque) {
        flush();
        _texture = texture;
        _opaque = opaque;
    }
    ++_quads;
    if (texture && textureRunsAcross(corners)) {
        addFan(corners);
        return;
    }
    int first = static_cast<int>(_vertices.size());
    _vertices.insert(_vertices.end(), corners, corners + 4);
    for (int corner : {0, 1, 2, 2, 1, 3}) _indices.push_back(first + corner);
}

// Four triangles around the centre: no two of them make a rectangle.
void GeometryBatch::addFan(const SDL_Vertex (&corners)[4]) {
    SDL_Vertex centre = corners[0];
    centre.position = {(corners[0].position.x + corners[3].position.x) / 2,
                       (corners[0].position.y + corners[3].position.y) / 2};
    centre.tex_coord = {(corners[0].tex_coord.x + corners[3].tex_coord.x) / 2,
                        (corners[0].tex_coord.y + corners[3].tex_coord.y) / 2};
    int first = static_cast<int>(_vertices.size());
    _vertices.insert(_vertices.end(), corners, corners + 4);
    _vertices.push_back(centre);
    int middle = first + 4;
    for (auto [a, b] : {std::pair{0, 1}, {1, 3}, {3, 2}, {2, 0}})
        _indices.insert(_indices.end(), {middle, first + a, first + b});
}

// An upright opaque colour as a plain fill without blending: SDL's software renderer would
// blend every pixel of it when it comes as geometry.
void GeometryBatch::fillRect(const SDL_FRect& rect, SDL_Color color) {
    flush();
    ++_quads;
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(_renderer, color.r, color.g, color.b, color.a);
    SDL_RenderFillRectF(_renderer, &rect);
    ++_drawCalls;
}

void GeometryBatch::flush() {
    if (_vertices.empty()) return;
    SDL_BlendMode blend = _opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    if (_texture)
        SDL_SetTextureBlendMode(_texture, blend);
    else
        SDL_SetRenderDrawBlendMode(_renderer, blend);
    SDL_RenderGeometry(_renderer, _texture, _vertices.data(), static_cast<int>(_vertices.size()), _indices.data(),
                       static_cast<int>(_indices.size()));
    ++_drawCalls;
    _vertices.clear();
    _indices.clear();
}

}  // namespace engine
