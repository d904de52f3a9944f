#pragma once
#include <SDL.h>

#include <memory>

#include "web/BrowserStorage.h"

namespace engine {
class Application;
class FramePacer;
class SceneRenderer;
class SdlInput;
}

// The browser front end: the game on the page's canvas, which fills the viewport at the
// device's pixel density. The game is laid out once, for the viewport's shape at launch
// (portrait: a landscape viewport gets a portrait frame); later sizes (a turned phone, a
// resized window) scale that frame, centred, with letterbox bars. The browser calls a step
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
    SDL_Window* _window = nullptr;
    SDL_Renderer* _renderer = nullptr;
    std::unique_ptr<engine::SceneRenderer> _sceneRenderer;
    std::unique_ptr<engine::SdlInput> _input;
    std::unique_ptr<engine::FramePacer> _pacer;
    bool _launched = false;
    bool _hidden = false;
};
