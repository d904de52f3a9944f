/*
 * Creates text nodes and keeps their content size in step with the text. Both initWithSystemFont()
 * and setString() raise the revision and remeasure through updateContentSize(), which asks the
 * installed TextMeasurer or, without one, falls back to an estimate.
 */
#include "engine/scene/Label.h"

#include <algorithm>

#include "engine/platform/Log.h"
#include "engine/scene/TextMeasurer.h"

namespace engine {

namespace {
// Used only when no measurer is installed: roughly 0.6 x the size per character.
Size estimateTextSize(const std::string& text, float fontSize) {
    // "Hi", a line break and "you" at size 10 make 2 lines with a longest of 3 characters, giving
    // 18 x 20. Empty text still counts as one line.
    size_t lines = 1, longest = 0, current = 0;
    for (unsigned char c : text) {
        if (c == '\n') {
            ++lines;
            longest = std::max(longest, current);
            current = 0;
        } else if ((c & 0xC0) != 0x80) {  // count characters, not UTF-8 continuation bytes
            ++current;
        }
    }
    longest = std::max(longest, current);
    return Size(0.6f * fontSize * static_cast<float>(longest), fontSize * static_cast<float>(lines));
}
}  // namespace

Label* Label::createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize) {
    auto* label = new Label();
    if (label->initWithSystemFont(text, fontName, fontSize)) {
        label->autorelease();
        return label;
    }
    delete label;
    return nullptr;
}

bool Label::initWithSystemFont(const std::string& text, const std::string& fontName, float fontSize) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    _text = text;
    _fontName = fontName;
    _fontSize = fontSize;
    ++_revision;
    updateContentSize();
    return true;
}

void Label::setString(const std::string& text) {
    // Unchanged text keeps its revision, so a picture cached under it stays valid.
    if (text == _text) return;
    _text = text;
    ++_revision;
    updateContentSize();
    pictureChanged();
}

// Alpha is dropped: only red, green and blue reach the node's colour.
void Label::setTextColor(const Color4B& color) { setColor(Color3B(color.r, color.g, color.b)); }

void Label::updateContentSize() {
    if (TextMeasurer* measurer = TextMeasurer::get()) {
        setContentSize(measurer->measure(_text, _fontName, _fontSize));
        return;
    }
    // Shared by all labels, so the message is logged once, not per label.
    static bool warned = false;
    if (!warned) {
        warned = true;
        log("Label: no text measurer installed; label sizes are estimates");
    }
    setContentSize(estimateTextSize(_text, _fontSize));
}

}  // namespace engine
