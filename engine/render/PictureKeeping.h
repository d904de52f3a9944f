#pragma once
#include <SDL.h>

namespace engine {

// Whether an output still holds the last picture drawn into it when the next frame is drawn,
// so that a frame may draw again only where it changed.
enum class PictureKeeping {
    // Each frame starts from nothing known: it is drawn whole.
    LOST,
    // The last picture is still there: only the damaged parts are drawn again.
    KEPT,
};

// SDL's software renderer draws into a surface of its own (the window's, or the image it puts
// into a page's 2D canvas), which keeps its pixels. A GPU renderer's present swaps buffers and
// the next one holds no picture to build on, unless its buffer is preserved between presents
// (a WebGL context made with preserveDrawingBuffer), which only the front end knows.
PictureKeeping pictureKeeping(SDL_Renderer* renderer, bool bufferPreserved);

// SDL's software renderer, whose pictures the scene renderer copies from composites and keeps
// backdrops of.
bool isSoftwareRenderer(SDL_Renderer* renderer);

}  // namespace engine
