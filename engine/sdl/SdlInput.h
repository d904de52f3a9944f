#pragma once
#include <SDL.h>

#include <map>

#include "engine/base/Types.h"
#include "engine/runtime/EventDispatcher.h"

namespace engine {

// The input of a front end that shows the scene in an SDL window (the desktop window, the
// browser page's canvas): mouse and finger events become engine touches (the mouse is touch 0,
// fingers are numbered from 1), the wheel scrolls the scroll view under the pointer, keys
// become engine keys (shortcuts with Ctrl, Alt or the system key stay with the system).
class SdlInput {
public:
    SdlInput(SDL_Window* window, SDL_Renderer* renderer) : _window(window), _renderer(renderer) {}

    // Handles a mouse, finger, wheel or key event; false for any other event.
    bool handle(const SDL_Event& event);
    // Cancels every touch that is down (the window went away under it).
    void cancelTouches();

private:
    // Window coordinates (screen units) to design points, through the renderer's pixel size.
    Vec2 toDesign(float windowX, float windowY) const;
    void finger(const SDL_TouchFingerEvent& finger, Uint32 type);
    // Sends a touch to the engine and keeps track of the touches that are down.
    void touch(EventDispatcher::Phase phase, int id, const Vec2& point);
    bool isDown(int id) const { return _touchesDown.count(id) > 0; }
    void scrollWheel(const SDL_MouseWheelEvent& wheel);

    SDL_Window* _window;
    SDL_Renderer* _renderer;
    std::map<int, Vec2> _touchesDown;
};

}  // namespace engine
