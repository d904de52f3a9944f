#pragma once
#include <SDL.h>

#include "engine/runtime/KeyCode.h"

namespace engine {

// The engine's key for an SDL key event, for the front ends that run on SDL (the desktop
// window, the browser page). Letters follow the keyboard's layout; the keypad's digits and
// Enter count as the main ones.
class SdlKeyboard {
public:
    static KeyCode toKeyCode(SDL_Keycode key);
    // Ctrl, Alt or the system key is held: the press is a shortcut, not a game key.
    static bool isShortcut(Uint16 modifiers);
};

}  // namespace engine
