/*
 * Converts characters and key names to KeyCode values and back, relying on digits and lower-case
 * letters having their character code as enum value.
 */
#include "engine/runtime/KeyCode.h"

#include <strings.h>

namespace engine {

namespace {

struct NamedKey {
    const char* name;
    KeyCode key;
};

constexpr NamedKey NAMED_KEYS[] = {
    {"Escape", KeyCode::ESCAPE},
    {"Enter", KeyCode::ENTER},
    {"Space", KeyCode::SPACE},
    {"Up", KeyCode::UP},
    {"Down", KeyCode::DOWN},
    {"PageUp", KeyCode::PAGE_UP},
    {"PageDown", KeyCode::PAGE_DOWN},
    {"Home", KeyCode::HOME},
    {"End", KeyCode::END},
};

}  // namespace

KeyCode keyForCharacter(char character) {
    if (character >= '0' && character <= '9') return static_cast<KeyCode>(character);
    if (character >= 'a' && character <= 'z') return static_cast<KeyCode>(character);
    // 'R' gives the same key as 'r'.
    if (character >= 'A' && character <= 'Z') return static_cast<KeyCode>(character - 'A' + 'a');
    return KeyCode::NONE;
}

char characterOfKey(KeyCode key) {
    const int code = static_cast<int>(key);
    const bool digit = code >= '0' && code <= '9';
    const bool letter = code >= 'a' && code <= 'z';
    // Named keys have small values, such as 2 for ENTER, that lie outside both ranges.
    return digit || letter ? static_cast<char>(code) : 0;
}

KeyCode keyForName(const std::string& name) {
    // Single characters never reach the table, so a name listed there needs at least two.
    if (name.size() == 1) return keyForCharacter(name[0]);
    for (const NamedKey& named : NAMED_KEYS)
        if (strcasecmp(name.c_str(), named.name) == 0) return named.key;
    return KeyCode::NONE;
}

}  // namespace engine
