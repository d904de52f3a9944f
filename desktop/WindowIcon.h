#pragma once
#include <SDL.h>

#include <string>

// The window's icon (what task bars and Alt-Tab show): the packaged 128-pixel icon, found from
// where the program lies as its assets are.
class WindowIcon {
public:
    WindowIcon() = delete;

    // Sets the icon of `window`; a missing or bad icon file leaves the window without one and
    // says so in one log line.
    static void set(SDL_Window* window);

private:
    // <program's folder>/../share/icons/hicolor/128x128/apps/tessolin.png.
    static std::string path();
};
