#pragma once
#include <SDL.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "desktop/CommandLine.h"
#include "desktop/WindowGeometry.h"
#include "engine/base/Types.h"
#include "engine/runtime/EventDispatcher.h"

namespace engine {
class Application;
class SceneRenderer;
class SdlInput;
}  // namespace engine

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
    // The --window size, else the last run's geometry, else the default fitted to the screen;
    // always inside a screen's usable area.
    WindowGeometry initialGeometry() const;
    static std::optional<WindowGeometry> usableArea(int display);
    // `wanted` fitted into `usable`, with a log line when it had to change.
    static WindowGeometry fitted(const WindowGeometry& wanted, const WindowGeometry& usable);
    // The size of `wanted` fitted into `usable`, centred on its screen.
    static WindowGeometry centredSize(const WindowGeometry& wanted, const WindowGeometry& usable);
    // Fits the view's frame into the window's current output.
    void fitView();
    void toggleFullScreen();
    void coverScreen(bool cover);
    bool isFullScreen() const;
    // F11 and Alt+Enter switch full screen; true when the key was one of them.
    bool toggleFullScreenBy(const SDL_KeyboardEvent& key);
    // Size and the frame's top left corner, as SDL_CreateWindow takes them.
    WindowGeometry currentGeometry() const;
    void saveGeometry() const;
    void setUpEngine();
    void keepTextReadable();
    void loop(engine::Application& application);
    void present();
    void handle(const SDL_Event& event, engine::Application& application);
    void handleWindowEvent(const SDL_WindowEvent& event, engine::Application& application);
    void close();

    CommandLine _options;
    std::string _saveDirectory;
    // The size and place before full screen, kept for the next launch.
    WindowGeometry _windowed;
    SDL_Window* _window = nullptr;
    SDL_Renderer* _renderer = nullptr;
    std::unique_ptr<engine::SceneRenderer> _sceneRenderer;
    std::unique_ptr<engine::SdlInput> _input;
    bool _running = true;
    bool _inBackground = false;
    bool _coveringScreen = false;  // full screen by hand, with no window manager to do it
};
