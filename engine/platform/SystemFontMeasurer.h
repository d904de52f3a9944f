#pragma once
#include <map>
#include <string>
#include <utility>

#include "engine/scene/TextMeasurer.h"

struct _TTF_Font;

namespace engine {

// Real font metrics through SDL2_ttf. Font names resolve through FontFiles ("Arial" gives
// Liberation Sans); text with Japanese characters uses Noto Sans CJK JP. Fonts are opened
// at the content scale so sizes match what the renderer draws. Works without a display.
class SystemFontMeasurer : public TextMeasurer {
public:
    SystemFontMeasurer();
    ~SystemFontMeasurer() override;
    SystemFontMeasurer(const SystemFontMeasurer&) = delete;
    SystemFontMeasurer& operator=(const SystemFontMeasurer&) = delete;

    Size measure(const std::string& text, const std::string& fontName, float fontSize) override;
    // The font file used for this text and font name ("" when none is found).
    static std::string fontFileFor(const std::string& text, const std::string& fontName);

private:
    _TTF_Font* openFont(const std::string& file, int pixelSize);

    bool _ttfReady = false;
    std::map<std::pair<std::string, int>, _TTF_Font*> _fonts;  // by file and pixel size
};

}  // namespace engine
