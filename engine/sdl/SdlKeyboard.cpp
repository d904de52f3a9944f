/*
 * Maps SDL key symbols to engine keys: named keys through the switch, then digits and letters as
 * characters through keyForCharacter(), and KeyCode::NONE for the rest. The modifier test stands
 * apart, so a caller must ask isShortcut() itself.
 */
#include "engine/sdl/SdlKeyboard.h"

namespace engine {

KeyCode SdlKeyboard::toKeyCode(SDL_Keycode key) {
    switch (key) {
        case SDLK_ESCAPE:
            return KeyCode::ESCAPE;
        case SDLK_RETURN:
        case SDLK_RETURN2:
        case SDLK_KP_ENTER:
            return KeyCode::ENTER;
        case SDLK_SPACE:
            return KeyCode::SPACE;
        case SDLK_UP:
            return KeyCode::UP;
        case SDLK_DOWN:
            return KeyCode::DOWN;
        case SDLK_PAGEUP:
            return KeyCode::PAGE_UP;
        case SDLK_PAGEDOWN:
            return KeyCode::PAGE_DOWN;
        case SDLK_HOME:
            return KeyCode::HOME;
        case SDLK_END:
            return KeyCode::END;
        case SDLK_KP_0:
            return KeyCode::DIGIT_0;
        default:
            break;
    }
    // SDL numbers the keypad digits 1 to 9 and then 0, which is why 0 has its own case above.
    // SDLK_KP_3 gives '1' + 2, which is '3'.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return keyForCharacter(static_cast<char>('1' + (key - SDLK_KP_1)));
    // SDL's codes of printable keys are their characters.
    if (key >= SDLK_0 && key <= SDLK_9) return keyForCharacter(static_cast<char>(key));
    if (key >= SDLK_a && key <= SDLK_z) return keyForCharacter(static_cast<char>(key));
    return KeyCode::NONE;
}

bool SdlKeyboard::isShortcut(Uint16 modifiers) { return (modifiers & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) != 0; }

}  // namespace engine
