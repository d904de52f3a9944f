#pragma once
#include <string>

namespace engine {

// The keys the engine knows, independent of any window system: each front end translates
// its own key events into these. Digits and letters carry their ASCII code (letters in
// lower case), so a character converts directly.
enum class KeyCode : int {
    NONE = 0,
    ESCAPE,
    ENTER,
    SPACE,
    UP,
    DOWN,
    PAGE_UP,
    PAGE_DOWN,
    HOME,
    END,
    DIGIT_0 = '0',
    DIGIT_9 = '9',
    A = 'a',
    Z = 'z',
};

// '0'..'9' and 'a'..'z' (or 'A'..'Z') to their key; NONE for any other character.
KeyCode keyForCharacter(char character);
// The digit or lower-case letter of a key; 0 for the other keys.
char characterOfKey(KeyCode key);
// "1", "r", "Escape", "Enter", "Space", "Up", "Down", "PageUp", "PageDown", "Home", "End"
// (case-insensitive); NONE for any other name.
KeyCode keyForName(const std::string& name);

}  // namespace engine
