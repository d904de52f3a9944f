#pragma once
#include <string>

#include "engine/base/Types.h"

namespace engine {

// Measures system-font text. The platform installs the real one (font files through
// fontconfig); labels ask it for their content size.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    // Size in points of the text drawn with the font at the size in points (several lines
    // for text with line breaks).
    virtual Size measure(const std::string& text, const std::string& fontName, float fontSize) = 0;

    static void install(TextMeasurer* measurer);
    static TextMeasurer* get();
};

}  // namespace engine
