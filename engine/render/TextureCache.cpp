#include "engine/render/TextureCache.h"

#include <SDL_image.h>

#include "engine/platform/Log.h"

namespace engine {

TextureCache::~TextureCache() {
    for (auto& [path, texture] : _textures)
        if (texture) SDL_DestroyTexture(texture);
}

SDL_Texture* TextureCache::get(const std::string& path) {
    auto found = _textures.find(path);
    if (found != _textures.end()) return found->second;
    SDL_Texture* texture = IMG_LoadTexture(_renderer, path.c_str());
    if (texture)
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    else
        log("Renderer: cannot load texture %s: %s", path.c_str(), IMG_GetError());
    _textures.emplace(path, texture);
    return texture;
}

}  // namespace engine
