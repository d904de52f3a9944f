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
    explicit TextTextureCache(SDL_Renderer* renderer) : _renderer(renderer) {}
    ~TextTextureCache();
    TextTextureCache(const TextTextureCache&) = delete;
    TextTextureCache& operator=(const TextTextureCache&) = delete;

    // nullptr for empty text or when no font is found (logged once per font).
    SDL_Texture* get(const Label& label, float contentScale);
    // Drops, now and then, pictures no label has drawn for a while (a countdown makes a new text
    // every second), and at once the least recently drawn beyond a memory cap.
    void endFrame();
    size_t size() const { return _textures.size(); }
    size_t bytes() const { return _bytes; }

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
    SDL_Texture* render(const Key& key);
    void dropUnused();
    std::map<Key, Entry>::iterator drop(std::map<Key, Entry>::iterator entry);

    SDL_Renderer* _renderer;
    std::map<Key, Entry> _textures;
    unsigned _frame = 0;
    size_t _bytes = 0;
};

}  // namespace engine
