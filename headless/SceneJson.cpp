/*
 * Turns a node tree into JSON text by recursion: dump starts at the root, and each call of write
 * appends one node's object, with its children nested inside, to a single shared string. Strings
 * go through quoted and floats through number, which escape or replace what JSON cannot hold.
 * Writing also sorts each visited node's children, so a dump is not purely a read.
 */
#include "headless/SceneJson.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/scene/Label.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

namespace engine {

namespace {

std::string quoted(const std::string& text) {
    std::string out = "\"";
    // Unsigned, so that bytes from 0x80 up, as in UTF-8 text, do not compare below 0x20 and are
    // copied unchanged.
    for (unsigned char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                    out += escaped;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

// Up to three decimals, trailing zeros dropped: 160, 284.5, 0.333; null when not finite
// (JSON has no NaN). The buffer holds the largest float written out whole.
std::string number(float value) {
    if (!std::isfinite(value)) return "null";
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", value);
    std::string out = text;
    // There are always three decimals to trim, so a whole number keeps its own zeros: 160 is
    // printed as 160.000, becomes "160." here and 160 once the point goes.
    out.erase(out.find_last_not_of('0') + 1);
    if (out.back() == '.') out.pop_back();
    // A tiny negative such as -0.0001 prints as -0.000 and is trimmed to -0.
    if (out == "-0") out = "0";
    return out;
}

std::string box(const Rect& rect) {
    return "[" + number(rect.origin.x) + ", " + number(rect.origin.y) + ", " + number(rect.size.width) + ", " +
           number(rect.size.height) + "]";
}

void write(Node* node, const std::string& indent, std::string& out) {
    out += indent + "{\"type\": " + quoted(node->getTypeName());
    out += ", \"tag\": " + std::to_string(node->getTag());
    out += ", \"z\": " + std::to_string(node->getLocalZOrder());
    out += std::string(", \"visible\": ") + (node->isVisible() ? "true" : "false");
    out += ", \"opacity\": " + std::to_string(node->getOpacity());
    out += ", \"box\": " + box(node->getWorldBoundingBox());
    if (auto* label = dynamic_cast<Label*>(node)) out += ", \"text\": " + quoted(label->getString());
    if (auto* sprite = dynamic_cast<Sprite*>(node)) out += ", \"frame\": " + quoted(sprite->getSpriteFrameName());
    if (auto* item = dynamic_cast<MenuItem*>(node))
        out += std::string(", \"enabled\": ") + (item->isEnabled() ? "true" : "false");
    // Must come before the list is walked, or the order written could be a stale one.
    node->sortAllChildren();
    out += ", \"children\": [";
    const auto& children = node->getChildren();
    for (size_t i = 0; i < children.size(); ++i) {
        out += i == 0 ? "\n" : ",\n";
        write(children[i], indent + "  ", out);
    }
    // A leaf closes on the same line, as [].
    if (!children.empty()) out += "\n" + indent;
    out += "]}";
}

}  // namespace

std::string SceneJson::dump(Node* root) {
    if (!root) return "null";
    std::string out;
    write(root, "", out);
    return out;
}

}  // namespace engine
