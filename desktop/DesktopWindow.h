#pragma once
#include <SDL.h>

#include <map>
#include <memory>
#include <string>

#include "desktop/CommandLine.h"
#include "desktop/WindowGeometry.h"
#include "engine/base/Types.h"
#include "engine/runtime/EventDispatcher.h"

namespace engine {
class Application;
class SceneRenderer;
}

// The desktop front end: an SDL window showing the running scene. It draws a frame only when
// the picture changed and sleeps in the event wait until the next timer, action step or input.
// Mouse and finger events become engine touches, the wheel scrolls, keys become engine keys;
// minimising the window sends the app to the background and restoring it brings it back;
// closing the window ends the run. While it is open, a DesktopHost serves the host
// activity's requests.
// The window can be resized and made full screen (F11, Alt+Enter). The game is laid out once,
// for the window's shape at launch (portrait: a landscape window gets a portrait frame); later
// sizes scale that frame, centred, with letterbox bars around it. Drawing is in the output's
// own pixels (HiDPI). The size and place are kept beside the save for the next launch.
class DesktopWindow {
public:
    explicit DesktopWindow(const CommandLine& options);
    ~DesktopWindow();

    // Returns the process exit status.
    int run(engine::Application& application);

    // $XDG_DATA_HOME/tessolin, else ~/.local/share/tessolin.
    static std::string defaultSaveDirectory();

private:
    bool open();
    // The --window size, else the last run's geometry, else the default fitted to the screen.
    WindowGeometry initialGeometry() const;
    // Fits the view's frame into the window's current output.
    void fitView();
    void toggleFullScreen();
    bool isFullScreen() const;
    void keyDown(const SDL_KeyboardEvent& key);
    // Size and the frame's top left corner, as SDL_CreateWindow takes them.
    WindowGeometry currentGeometry() const;
    void saveGeometry() const;
    void setUpEngine();
    void loop(engine::Application& application);
    void present();
    void handle(const SDL_Event& event, engine::Application& application);
    void handleWindowEvent(const SDL_WindowEvent& event, engine::Application& application);
    // Window coordinates (screen units) to design points, through the renderer's pixel size.
    engine::Vec2 toDesign(float windowX, float windowY) const;
    // Sends a touch to the engine and keeps track of the touches that are down.
    void touch(engine::EventDispatcher::Phase phase, int id, const engine::Vec2& point);
    bool isDown(int id) const { return _touchesDown.count(id) > 0; }
    // The mouse wheel scrolls the scroll view under the pointer (the stage map).
    void scrollWheel(const SDL_MouseWheelEvent& wheel);
    // Cancels every touch that is down (the window went away under it).
    void cancelTouches();
    void close();

    CommandLine _options;
    std::string _saveDirectory;
    // The size and place before full screen, kept for the next launch.
    WindowGeometry _windowed;
    SDL_Window* _window = nullptr;
    SDL_Renderer* _renderer = nullptr;
    std::unique_ptr<engine::SceneRenderer> _sceneRenderer;
    bool _running = true;
    bool _inBackground = false;
    std::map<int, engine::Vec2> _touchesDown;
};
