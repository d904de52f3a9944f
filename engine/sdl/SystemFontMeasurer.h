#pragma once
#include <string>

#include "engine/scene/TextMeasurer.h"

namespace engine {

// Real font metrics through SDL2_ttf. Font names resolve through FontFiles ("Arial" gives
// Liberation Sans); text with Japanese characters uses Noto Sans CJK JP. Fonts are opened
// at the content scale so sizes match what the renderer draws (the faces are the renderer's,
// FontFaces). Works without a display.
class SystemFontMeasurer : public TextMeasurer {
public:
    Size measure(const std::string& text, const std::string& fontName, float fontSize) override;
    // The font file used for this text and font name ("" when none is found).
    static std::string fontFileFor(const std::string& text, const std::string& fontName);
};

}  // namespace engine
