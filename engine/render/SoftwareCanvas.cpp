/*
 * Draws scenes into an SDL surface in memory and reads the result back from it. The constructor
 * stacks a software renderer on the surface and a SceneRenderer on that; draw fills the surface,
 * and pixelAt, countDifferences and savePng read it directly. When the surface or renderer cannot
 * be created the object still exists: draw does nothing, and the readers check for a missing
 * surface.
 */
#include "engine/render/SoftwareCanvas.h"

#include <SDL_image.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

#include "engine/platform/Log.h"

namespace engine {

SoftwareCanvas::SoftwareCanvas(const Size& pixels, SceneRenderer::Drawing drawing, Uint32 format,
                               PictureKeeping keeping) {
    // A width of 0.5 is cut to 0 and then raised to 1, so the surface has at least one pixel.
    int width = std::max(1, static_cast<int>(pixels.width));
    int height = std::max(1, static_cast<int>(pixels.height));
    _surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, format);
    _renderer = _surface ? SDL_CreateSoftwareRenderer(_surface) : nullptr;
    if (!_renderer) log("SoftwareCanvas: cannot create a %d x %d software renderer: %s", width, height, SDL_GetError());
    // Made even without a renderer, because renderer() dereferences it unconditionally.
    _sceneRenderer = std::make_unique<SceneRenderer>(_renderer, keeping, drawing, format);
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
    // SDL may queue drawing commands; the flush carries them out, so that the readers of the
    // surface see this frame.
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
    // With RGB888 the mask is 0x00FFFFFF, so 0xFF102030 and 0x00102030 count as the same colour.
    const Uint32 colour = format->Rmask | format->Gmask | format->Bmask | format->Amask;
    auto same = [colour](Uint32 a, Uint32 b) { return (a & colour) == (b & colour); };
    int differing = 0;
    for (int y = 0; y < _surface->h; ++y) {
        auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const uint8_t*>(_surface->pixels) + y * _surface->pitch);
        auto* otherRow = reinterpret_cast<const Uint32*>(static_cast<const uint8_t*>(other._surface->pixels) +
                                                         y * other._surface->pitch);
        if (std::equal(row, row + _surface->w, otherRow, same)) continue;
        for (int x = 0; x < _surface->w; ++x) {
            if (same(row[x], otherRow[x])) continue;
            // The old count is 0 just once, at the leftmost differing pixel of the topmost
            // differing row. With no difference, firstX and firstY keep the caller's values.
            if (differing++ == 0) {
                firstX = x;
                firstY = y;
            }
        }
    }
    return differing;
}

namespace {

// An SDL write callback returns the number of objects written, so count reports complete success.
size_t appendToString(SDL_RWops* context, const void* data, size_t size, size_t count) {
    static_cast<std::string*>(context->hidden.unknown.data1)->append(static_cast<const char*>(data), size * count);
    return count;
}

Sint64 cannotSeek(SDL_RWops*, Sint64, int) { return -1; }

// The surface as PNG bytes, encoded in memory, so that every byte's way to the file is checked.
bool encodePng(SDL_Surface* surface, std::string& png) {
    SDL_RWops* out = SDL_AllocRW();
    if (!out) return false;
    out->write = appendToString;
    out->seek = cannotSeek;
    out->hidden.unknown.data1 = &png;
    // The 0 keeps SDL_image from closing the stream, for which no close callback is set here;
    // SDL_FreeRW then frees the struct alone and leaves png to the caller.
    const bool encoded = IMG_SavePNG_RW(surface, out, 0) == 0;
    SDL_FreeRW(out);
    return encoded;
}

}  // namespace

bool SoftwareCanvas::savePng(const std::string& path) const {
    std::string png;
    // Encoding comes before the file is opened, so a failed encoding does not truncate a picture
    // already at path.
    if (!_surface || !encodePng(_surface, png)) {
        log("SoftwareCanvas: cannot encode %s: %s", path.c_str(), _surface ? IMG_GetError() : "no frame buffer");
        return false;
    }
    // A full disk shows in a write or in the close that flushes the last bytes.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(png.data(), static_cast<std::streamsize>(png.size()));
    file.close();
    if (file) return true;
    log("SoftwareCanvas: cannot write %s: %s", path.c_str(), std::strerror(errno));
    return false;
}

}  // namespace engine
