#pragma once
#include <SDL.h>

#include <memory>

#include "web/BrowserStorage.h"
#include "web/DenseSheets.h"

namespace engine {
class Application;
class FramePacer;
class SceneRenderer;
class SdlInput;
}

// The browser front end: the game on the page's canvas, which fills the viewport's safe area
// at the device's pixel density. The game is laid out once, at launch: on a phone or tablet for
// the canvas held upright (opened sideways, the upright game shows letterboxed until the device
// is turned), elsewhere for the canvas's shape (a landscape window gets a portrait frame); later
// sizes scale that frame, centred, with letterbox bars. Sprite sheets denser than the plain
// ones are fetched for the device's pixel ratio before the launch (DenseSheets). The browser calls a step
// once per display frame; the step runs the director's frame when one is due and draws only
// when the picture changed. Touches, the mouse, the wheel and keys reach the game as on the
// desktop. The save folder lives in IndexedDB (BrowserStorage): the game starts once it is
// read, and after a frame that changed the store no frame runs until it is stored. A hidden
// tab sends the app to the background and runs and draws nothing until it shows again.
class WebPage {
public:
    explicit WebPage(engine::Application& application);
    ~WebPage();

    // Opens the canvas and starts the browser's frame loop; false when SDL cannot.
    bool start();

private:
    static void frame(void* page);
    static int visibilityChanged(int eventType, const void* event, void* page);
    bool open();
    void setUpEngine();
    bool launch();
    void step();
    void handle(const SDL_Event& event);
    void fitView();
    void setHidden(bool hidden);

    engine::Application& _application;
    BrowserStorage _storage;
    DenseSheets _sheets;
    SDL_Window* _window = nullptr;
    SDL_Renderer* _renderer = nullptr;
    std::unique_ptr<engine::SceneRenderer> _sceneRenderer;
    std::unique_ptr<engine::SdlInput> _input;
    std::unique_ptr<engine::FramePacer> _pacer;
    bool _launched = false;
    bool _hidden = false;
};
