#include "engine/render/SoftwareCanvas.h"

#include <SDL_image.h>

#include <algorithm>

#include "engine/platform/Log.h"

namespace engine {

SoftwareCanvas::SoftwareCanvas(const Size& pixels, SceneRenderer::Drawing drawing, Uint32 format) {
    int width = std::max(1, static_cast<int>(pixels.width));
    int height = std::max(1, static_cast<int>(pixels.height));
    _surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, format);
    _renderer = _surface ? SDL_CreateSoftwareRenderer(_surface) : nullptr;
    if (!_renderer) log("SoftwareCanvas: cannot create a %d x %d software renderer: %s", width, height, SDL_GetError());
    _sceneRenderer = std::make_unique<SceneRenderer>(_renderer, drawing, format);
}

SoftwareCanvas::~SoftwareCanvas() {
    // Textures belong to the renderer: drop them first.
    _sceneRenderer.reset();
    if (_renderer) SDL_DestroyRenderer(_renderer);
    if (_surface) SDL_FreeSurface(_surface);
}

void SoftwareCanvas::draw(Node* root) {
    if (!_renderer) return;
    _sceneRenderer->draw(root);
    SDL_RenderFlush(_renderer);
}

Color4B SoftwareCanvas::pixelAt(int x, int y) const {
    if (!_surface || x < 0 || y < 0 || x >= _surface->w || y >= _surface->h) return Color4B(0, 0, 0, 0);
    auto* row = static_cast<const uint8_t*>(_surface->pixels) + y * _surface->pitch;
    Uint32 pixel = reinterpret_cast<const Uint32*>(row)[x];
    Color4B color;
    SDL_GetRGBA(pixel, _surface->format, &color.r, &color.g, &color.b, &color.a);
    return color;
}

int SoftwareCanvas::countDifferences(const SoftwareCanvas& other, int& firstX, int& firstY) const {
    if (!_surface || !other._surface || _surface->w != other._surface->w || _surface->h != other._surface->h ||
        _surface->format->format != other._surface->format->format)
        return 0;
    // Bits that are no channel (RGB888's padding) are not compared.
    const SDL_PixelFormat* format = _surface->format;
    const Uint32 colour = format->Rmask | format->Gmask | format->Bmask | format->Amask;
    auto same = [colour](Uint32 a, Uint32 b) { return (a & colour) == (b & colour); };
    int differing = 0;
    for (int y = 0; y < _surface->h; ++y) {
        auto* row = reinterpret_cast<const Uint32*>(static_cast<const uint8_t*>(_surface->pixels) + y * _surface->pitch);
        auto* otherRow = reinterpret_cast<const Uint32*>(static_cast<const uint8_t*>(other._surface->pixels) +
                                                         y * other._surface->pitch);
        if (std::equal(row, row + _surface->w, otherRow, same)) continue;
        for (int x = 0; x < _surface->w; ++x) {
            if (same(row[x], otherRow[x])) continue;
            if (differing++ == 0) {
                firstX = x;
                firstY = y;
            }
        }
    }
    return differing;
}

bool SoftwareCanvas::savePng(const std::string& path) const {
    if (_surface && IMG_SavePNG(_surface, path.c_str()) == 0) return true;
    log("SoftwareCanvas: cannot write %s: %s", path.c_str(), _surface ? IMG_GetError() : "no frame buffer");
    return false;
}

}  // namespace engine
