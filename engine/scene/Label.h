#pragma once
#include <string>

#include "engine/scene/Node.h"

namespace engine {

// Text in a system font, centred on its position by default. Its content size comes from
// the font's metrics; colour is the text colour (white by default).
class Label : public Node {
public:
    static Label* createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize);
    bool initWithSystemFont(const std::string& text, const std::string& fontName, float fontSize);

    void setString(const std::string& text);
    const std::string& getString() const { return _text; }
    const std::string& getSystemFontName() const { return _fontName; }
    float getSystemFontSize() const { return _fontSize; }
    void setTextColor(const Color4B& color);
    // Changes whenever the text changes: lets the renderer cache its picture.
    unsigned getRevision() const { return _revision; }

private:
    void updateContentSize();
    std::string _text;
    std::string _fontName;
    float _fontSize = 12;
    unsigned _revision = 0;
};

}  // namespace engine
