#pragma once
#include <SDL.h>

#include <memory>

#include "web/BrowserBack.h"
#include "web/BrowserStorage.h"
#include "web/DenseSheets.h"
#include "web/PageDim.h"
#include "web/StatusLine.h"

namespace engine {
class Application;
class FramePacer;
class SceneRenderer;
class SdlInput;
class SdlMixerAudioBackend;
}  // namespace engine

// The browser front end: the game on the page's canvas, which fills the viewport's safe area
// at the device's pixel density. The game is laid out once, at launch: on a phone or tablet for
// the canvas held upright (opened sideways, the upright game shows letterboxed until the device
// is turned), elsewhere for the canvas's shape (a landscape window gets a portrait frame); later
// sizes scale that frame, centred, with letterbox bars. Sprite sheets denser than the plain
// ones are fetched for the pixels the canvas draws per design point before the launch (DenseSheets). A step runs
// the director's frame when one is due and draws only when the picture changed; the page asks
// the browser for an animation frame only when a frame is due within one, sets a timer when
// one is due later, and asks for nothing while only input can change the picture (input wakes
// it). A frame draws again only the parts that changed: the page makes the WebGL context keep
// its picture between frames, and the whole picture is drawn again whenever the canvas may
// have lost it (resized, shown again). Without WebGL the game draws with SDL's software
// renderer into a 2D canvas, whose surface keeps its picture too. Touches, the mouse, the
// wheel and keys reach the game as on the desktop. The save folder lives in IndexedDB
// (BrowserStorage): the game starts once it is read and stores each change while it goes on;
// a store the browser refuses, or no storage at all, is told once with a note. A hidden tab
// sends the app to the background and runs and draws nothing until it shows again. The page
// rests its audio context while no music or effect plays (the sound turned off, say). A lost
// WebGL context (a phone's browser takes it from a page in the background) draws nothing; once
// the page has it back, or has put a fresh canvas in the old one's place when it does not come
// back, the canvas is opened again with new renderers, whose pictures load again from the
// asset files, and the whole picture is drawn; the game itself runs on untouched. The browser's
// back closes dialogs (BrowserBack), the page's background follows the dim behind them
// (PageDim), and the status line says what changed (StatusLine).
class WebPage {
public:
    explicit WebPage(engine::Application& application);
    ~WebPage();

    // Opens the canvas and starts the browser's frame loop; false when SDL cannot.
    bool start();
    // The canvas's WebGL context is gone: nothing is drawn until the canvas opens again.
    void canvasLost();
    // Opens the canvas again (WebGL, or with `software` SDL's software renderer on a fresh 2D
    // canvas) and draws the whole picture.
    void reopenCanvas(bool software);

private:
    static int animationFrame(double time, void* page);
    static void timerFired(void* page);
    static int eventArrived(void* page, SDL_Event* event);
    static int visibilityChanged(int eventType, const void* event, void* page);
    void watchKeptPicture();
    // The canvas may have lost its picture: the next frame is drawn whole.
    void forgetPicture();
    bool createRenderer(bool software);
    bool open();
    bool openCanvas(bool software);
    void closeCanvas();
    void setUpEngine();
    bool launch();
    void step();
    void requestStep();
    void scheduleNextStep();
    void tellStorageTrouble();
    void handle(const SDL_Event& event);
    void fitView();
    void setHidden(bool hidden);

    engine::Application& _application;
    BrowserStorage _storage;
    DenseSheets _sheets;
    BrowserBack _back;
    PageDim _dim;
    StatusLine _status;
    SDL_Window* _window = nullptr;
    SDL_Renderer* _renderer = nullptr;
    std::unique_ptr<engine::SceneRenderer> _sceneRenderer;
    std::unique_ptr<engine::SdlInput> _input;
    std::unique_ptr<engine::FramePacer> _pacer;
    engine::SdlMixerAudioBackend* _audio = nullptr;  // owned by the audio engine
    bool _launched = false;
    bool _hidden = false;
    bool _canvasLost = false;
    bool _stepRequested = false;
    long _timer = 0;
    bool _toldStorageTrouble = false;
};
