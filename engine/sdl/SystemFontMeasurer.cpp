/*
 * Measures text with a font opened at its pixel size on screen, then divides by the content scale
 * to return to the caller's units. measure() gets the file from fontFileFor(), which chooses the
 * family by the text's characters, and the face from the shared FontFaces. A size that is not
 * positive, or a font that cannot be had, gives Size::ZERO.
 */
#include "engine/sdl/SystemFontMeasurer.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "engine/platform/FontFiles.h"
#include "engine/platform/Log.h"
#include "engine/runtime/Director.h"
#include "engine/sdl/FontFaces.h"

namespace engine {

namespace {

const char* const kJapaneseFamily = "Noto Sans CJK JP";

// In UTF-8 every character above U+00FF starts with a lead byte of 0xC4 or more.
bool hasCharacterBeyondLatin1(const std::string& text) {
    // Continuation bytes are 0x80 to 0xBF and so do not match. The bytes C3 A9 (e with an acute
    // accent) give false, E3 81 82 (a hiragana letter) give true.
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0xC4; });
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        size_t end = text.find('\n', start);
        // Without a further newline end is npos, and the huge count makes substr take the rest.
        // Text ending in a newline yields a last empty line, and empty text yields one.
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos) return lines;
        start = end + 1;
    }
}

}  // namespace

std::string SystemFontMeasurer::fontFileFor(const std::string& text, const std::string& fontName) {
    static std::unordered_map<std::string, std::string> fileByFamily;
    const std::string family = hasCharacterBeyondLatin1(text) ? kJapaneseFamily : fontName;
    auto found = fileByFamily.find(family);
    if (found != fileByFamily.end()) return found->second;
    std::string file = FontFiles::find(family);
    if (file.empty()) log("SystemFontMeasurer: no font file for '%s'", family.c_str());
    // An empty result is kept as well, so a missing family is searched for and logged once.
    fileByFamily.emplace(family, file);
    return file;
}

Size SystemFontMeasurer::measure(const std::string& text, const std::string& fontName, float fontSize) {
    if (fontSize <= 0) return Size::ZERO;
    std::string file = fontFileFor(text, fontName);
    if (file.empty()) return Size::ZERO;
    float scale = Director::getInstance()->getContentScaleFactor();
    // Whole pixels, at least 1: size 12.3 at scale 2 is 24.6 and opens at 25.
    TTF_Font* font = FontFaces::shared().at(file, std::max(1, static_cast<int>(std::lround(fontSize * scale))));
    if (!font) return Size::ZERO;

    std::vector<std::string> lines = splitLines(text);
    int widest = 0;
    for (const std::string& line : lines) {
        int width = 0, height = 0;
        if (!line.empty() && TTF_SizeUTF8(font, line.c_str(), &width, &height) == 0) widest = std::max(widest, width);
    }
    // Empty lines count here though they add no width: two lines with a skip of 30 at scale 2 give
    // a height of 30.
    float height = static_cast<float>(lines.size()) * static_cast<float>(TTF_FontLineSkip(font));
    return Size(static_cast<float>(widest) / scale, height / scale);
}

}  // namespace engine
