#pragma once
#include <SDL.h>

#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/render/SheetDecoder.h"

namespace engine {

// Sheet textures of one SDL renderer, loaded with SDL2_image on first use (or decoded ahead) and
// kept, each with a map of its fully opaque pixels so that the renderer can tell which frames
// hide what lies behind them.
class TextureCache {
public:
    struct Sheet {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        // Whether the pixel at (x, y) has alpha 255, row by row.
        std::vector<bool> opaque;
        // Answers of isOpaque, by area.
        std::map<std::tuple<int, int, int, int>, bool> opaqueAreas;

        // True when area (sheet pixels) lies inside the sheet and every pixel of it has alpha 255.
        bool isOpaque(const SDL_Rect& area);
    };

    explicit TextureCache(SDL_Renderer* renderer) : _renderer(renderer) {}
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // nullptr (logged once per path) when the image cannot be loaded.
    Sheet* get(const std::string& path);
    // Decodes these sheets on a thread before they are first drawn.
    void decodeAhead(std::vector<std::string> paths) { _decoder.decodeAhead(std::move(paths)); }
    // Makes the texture of one sheet decoded ahead, if one is ready, so that no first drawing
    // of a screen does.
    void makeDecodedTexture();

private:
    SDL_Renderer* _renderer;
    SheetDecoder _decoder;
    std::unordered_map<std::string, Sheet> _sheets;
};

}  // namespace engine
