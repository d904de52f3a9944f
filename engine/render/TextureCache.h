#pragma once
#include <SDL.h>

#include <string>
#include <unordered_map>

namespace engine {

// Sheet textures of one SDL renderer, loaded with SDL2_image on first use and kept.
class TextureCache {
public:
    explicit TextureCache(SDL_Renderer* renderer) : _renderer(renderer) {}
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // nullptr (logged once per path) when the image cannot be loaded.
    SDL_Texture* get(const std::string& path);

private:
    SDL_Renderer* _renderer;
    std::unordered_map<std::string, SDL_Texture*> _textures;
};

}  // namespace engine
