/*
 * Decides from SDL's renderer flags, or else the caller's word, whether pictures last.
 */
#include "engine/render/PictureKeeping.h"

namespace engine {

PictureKeeping pictureKeeping(SDL_Renderer* renderer, bool bufferPreserved) {
    return isSoftwareRenderer(renderer) || bufferPreserved ? PictureKeeping::KEPT : PictureKeeping::LOST;
}

bool isSoftwareRenderer(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    // A null renderer or a failed query counts as not software.
    return renderer && SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

}  // namespace engine
