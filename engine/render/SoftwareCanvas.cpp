#include "engine/render/SoftwareCanvas.h"

#include <SDL_image.h>

#include <algorithm>

#include "engine/platform/Log.h"

namespace engine {

SoftwareCanvas::SoftwareCanvas(const Size& pixels) {
    int width = std::max(1, static_cast<int>(pixels.width));
    int height = std::max(1, static_cast<int>(pixels.height));
    _surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    _renderer = _surface ? SDL_CreateSoftwareRenderer(_surface) : nullptr;
    if (!_renderer) log("SoftwareCanvas: cannot create a %d x %d software renderer: %s", width, height, SDL_GetError());
    _sceneRenderer = std::make_unique<SceneRenderer>(_renderer);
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

bool SoftwareCanvas::savePng(const std::string& path) const {
    if (_surface && IMG_SavePNG(_surface, path.c_str()) == 0) return true;
    log("SoftwareCanvas: cannot write %s: %s", path.c_str(), _surface ? IMG_GetError() : "no frame buffer");
    return false;
}

}  // namespace engine
