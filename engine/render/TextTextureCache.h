#pragma once
#include <SDL.h>
#include <SDL_ttf.h>

#include <map>
#include <string>
#include <tuple>
#include <utility>

namespace engine {

class Label;

// Label pictures of one SDL renderer: text drawn once in white with SDL2_ttf at the pixel size
// the label shows (font size x content scale) and kept while labels keep drawing it. The
// renderer tints the white picture with the label's colour and opacity through vertex colours,
// so one picture serves every colour of the same text.
class TextTextureCache {
public:
    explicit TextTextureCache(SDL_Renderer* renderer);
    ~TextTextureCache();
    TextTextureCache(const TextTextureCache&) = delete;
    TextTextureCache& operator=(const TextTextureCache&) = delete;

    // nullptr for empty text or when no font is found (logged once per font).
    SDL_Texture* get(const Label& label, float contentScale);
    // Drops pictures no label has drawn for a while (a countdown makes a new text every second).
    void endFrame();
    size_t size() const { return _textures.size(); }

private:
    struct Key {
        std::string fontFile;
        int pixelSize;
        std::string text;
        bool operator<(const Key& other) const {
            return std::tie(fontFile, pixelSize, text) < std::tie(other.fontFile, other.pixelSize, other.text);
        }
    };
    struct Entry {
        SDL_Texture* texture;
        unsigned lastFrame;
    };
    TTF_Font* font(const std::string& file, int pixelSize);
    SDL_Texture* render(const Key& key);

    SDL_Renderer* _renderer;
    std::map<std::pair<std::string, int>, TTF_Font*> _fonts;
    std::map<Key, Entry> _textures;
    unsigned _frame = 0;
};

}  // namespace engine
