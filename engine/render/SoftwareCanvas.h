#pragma once
#include <SDL.h>

#include <memory>
#include <string>

#include "engine/base/Types.h"
#include "engine/render/SceneRenderer.h"

namespace engine {

class Node;

// A frame buffer in memory drawn by SDL's software renderer: no window or display needed.
// The headless runner's screenshots, the renderer tests and the benchmarks draw into it.
class SoftwareCanvas {
public:
    // `format`: the frame buffer's pixels, ARGB8888 unless a test draws as a window would;
    // `keeping`: LOST draws as onto an output that keeps no picture (a window's OpenGL buffers).
    explicit SoftwareCanvas(const Size& pixels, SceneRenderer::Drawing drawing = SceneRenderer::Drawing::FAST,
                            Uint32 format = SDL_PIXELFORMAT_ARGB8888, PictureKeeping keeping = PictureKeeping::KEPT);
    ~SoftwareCanvas();
    SoftwareCanvas(const SoftwareCanvas&) = delete;
    SoftwareCanvas& operator=(const SoftwareCanvas&) = delete;

    // Clears and draws the tree under root (nothing but black for nullptr).
    void draw(Node* root);
    // Pixel (x, y) of the last frame, origin top left; transparent black outside.
    Color4B pixelAt(int x, int y) const;
    // Pixels of the last frame whose colour differs from `other`'s (0 when the sizes or formats
    // differ and nothing is compared), and the first of them (origin top left).
    int countDifferences(const SoftwareCanvas& other, int& firstX, int& firstY) const;
    // Writes the last frame as PNG; false (logged) when it cannot be written.
    bool savePng(const std::string& path) const;

    SceneRenderer& renderer() { return *_sceneRenderer; }

private:
    SDL_Surface* _surface = nullptr;
    SDL_Renderer* _renderer = nullptr;
    std::unique_ptr<SceneRenderer> _sceneRenderer;
};

}  // namespace engine
