#pragma once
#include <SDL.h>

// What the desktop's window manager does for the game's window.
class WindowManager {
public:
    WindowManager() = delete;

    // False on an X display with no manager that answers for it (none runs, or one that does
    // not follow the freedesktop.org hints): SDL's full-screen request, which asks the manager,
    // would then be carried out by nobody. True elsewhere.
    static bool takesFullScreenRequests(SDL_Window* window);
};
