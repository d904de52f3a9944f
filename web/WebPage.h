#pragma once
#include <SDL.h>

#include <map>
#include <memory>

#include "engine/base/Types.h"
#include "engine/runtime/EventDispatcher.h"
#include "web/BrowserStorage.h"

namespace engine {
class Application;
class SceneRenderer;
}

// The browser front end: the game on the page's canvas, one frame per animation frame of the
// browser. The canvas is a portrait column of the viewport (at most 2:3 wide), drawn at the
// device's pixel density; touches and the mouse become engine touches, the wheel scrolls. The
// save folder lives in IndexedDB (BrowserStorage): the game starts once it is read, and every
// frame that changed the store waits until it is stored. A hidden tab sends the app to the
// background and draws nothing until it shows again.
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
    void setHidden(bool hidden);
    engine::Vec2 toDesign(float windowX, float windowY) const;
    void touch(engine::EventDispatcher::Phase phase, int id, const engine::Vec2& point);
    bool isDown(int id) const { return _touchesDown.count(id) > 0; }
    void scrollWheel(const SDL_MouseWheelEvent& wheel);
    void cancelTouches();

    engine::Application& _application;
    BrowserStorage _storage;
    SDL_Window* _window = nullptr;
    SDL_Renderer* _renderer = nullptr;
    std::unique_ptr<engine::SceneRenderer> _sceneRenderer;
    bool _launched = false;
    bool _hidden = false;
    double _lastFrameMs = 0;
    std::map<int, engine::Vec2> _touchesDown;
};
