#include "web/WebPage.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

#include "engine/platform/AudioEngine.h"
#include "engine/platform/Device.h"
#include "engine/platform/Log.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/PictureKeeping.h"
#include "engine/render/SceneRenderer.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/FramePacer.h"
#include "engine/runtime/View.h"
#include "engine/scene/Scene.h"
#include "engine/sdl/SdlInput.h"
#include "engine/sdl/SdlMixerAudioBackend.h"
#include "frontend/FrontEndServices.h"
#include "game/app/GameApp.h"
#include "game/app/SheetDensity.h"
#include "web/WebHost.h"

namespace {

constexpr char TITLE[] = "Tessolin";
constexpr char ASSET_ROOT[] = "/assets";
constexpr char SAVE_DIRECTORY[] = "/save";
// The browser steps once per display frame, a little early or late: a frame due within this
// many seconds runs now rather than a whole display frame later.
constexpr double DISPLAY_FRAME_SLACK = 0.004;
// A frame due within this many seconds waits for the next animation frame; one due later waits
// for a timer first.
constexpr double ANIMATION_FRAME_SECONDS = 0.02;

// clang-format off
EM_JS(int, viewportSize, (int height), { return height ? window.innerHeight : window.innerWidth; });
// A phone or tablet: the main pointer is a finger.
EM_JS(int, isHandheld, (), { return window.matchMedia("(pointer: coarse)").matches ? 1 : 0; });
// Tells the page that a frame was drawn, how many milliseconds its step took and how many of
// the canvas's pixels it drew again.
EM_JS(void, frameDrawn, (double milliseconds, double drawnPixels),
      { Module.tessolinFrameDrawn(milliseconds, drawnPixels); });
// Tells the page whether the canvas keeps its picture from one frame to the next.
EM_JS(void, tellPictureKept, (int kept), { Module.tessolinPictureKept = !!kept; });
// Whether the game plays a sound now; the page rests the audio context while it does not.
EM_JS(void, setAudible, (int audible), { Module.tessolinSetAudible(!!audible); });
// The page's language and the canvas's label follow the language the game shows.
EM_JS(void, showLanguage, (int japanese), { Module.tessolinShowLanguage(japanese ? "ja" : "en"); });
// clang-format on

double secondsNow() { return emscripten_get_now() / 1000; }

// Whether the current WebGL context keeps its drawing buffer after the browser shows it (the
// page asks for that); false without one (the software renderer's 2D canvas).
bool webglKeepsBuffer() {
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_get_current_context();
    EmscriptenWebGLContextAttributes attributes;
    return context && emscripten_webgl_get_context_attributes(context, &attributes) == EMSCRIPTEN_RESULT_SUCCESS &&
           attributes.preserveDrawingBuffer;
}

// The frame the game is laid out for. A handheld screen turns: its frame is the canvas as it is
// when held upright, so that a page opened sideways shows the upright game letterboxed and the
// whole of it once turned. Elsewhere a landscape window gets a portrait frame of its height.
engine::Size gameFrame(const engine::Size& canvasPixels) {
    if (!isHandheld()) return engine::View::portraitFrame(canvasPixels);
    return engine::Size(std::min(canvasPixels.width, canvasPixels.height),
                        std::max(canvasPixels.width, canvasPixels.height));
}

WebPage* thePage = nullptr;

}  // namespace

extern "C" {

// Called by the page when the canvas's WebGL context is lost.
EMSCRIPTEN_KEEPALIVE void tessolinCanvasLost() {
    if (thePage) thePage->canvasLost();
}

// Called by the page when a sound it fetched after the first frame is in the asset folder.
EMSCRIPTEN_KEEPALIVE void tessolinSoundArrived(const char* name) {
    engine::AudioEngine::getInstance()->soundArrived(name);
}

// Called by the page when the context came back (0) or a fresh canvas replaced the lost one (1).
EMSCRIPTEN_KEEPALIVE void tessolinReopenCanvas(int software) {
    if (thePage) thePage->reopenCanvas(software != 0);
}

}  // extern "C"

WebPage::WebPage(engine::Application& application)
    : _application(application), _storage(SAVE_DIRECTORY), _sheets(ASSET_ROOT), _back([this] { requestStep(); }) {
    thePage = this;
}

WebPage::~WebPage() = default;

bool WebPage::start() {
    if (!open()) return false;
    setUpEngine();
    // The sheets for the pixels the canvas draws per design point, as the game will choose them.
    const engine::Size frame = engine::Director::getInstance()->getOpenGLView()->getFrameSize();
    _sheets.fetch(SheetDensity::forOutput(GameApp::pixelsPerPoint(frame)));
    _storage.load();
    emscripten_set_visibilitychange_callback(
        this, false, [](int type, const EmscriptenVisibilityChangeEvent* event, void* page) -> EM_BOOL {
            return visibilityChanged(type, event, page);
        });
    watchKeptPicture();
    SDL_AddEventWatch(&WebPage::eventArrived, this);
    requestStep();
    return true;
}

// The canvas's kept picture may be gone when its size is set, which SDL does at each resize of
// the window, even to the same size (and then sends no event): the next frame is drawn whole.
void WebPage::watchKeptPicture() {
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, false,
                                   [](int, const EmscriptenUiEvent*, void* page) -> EM_BOOL {
                                       static_cast<WebPage*>(page)->forgetPicture();
                                       return 0;
                                   });
}

void WebPage::forgetPicture() {
    if (!_sceneRenderer) return;  // no canvas: it could not be opened again
    _sceneRenderer->forgetPicture();
    engine::Director::getInstance()->requestDrawing();
    requestStep();
}

bool WebPage::open() {
    // Touches arrive as finger events; the mouse events SDL makes from them would double them.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // Keys are read on the canvas only (the page keeps it focused), so that the browser keeps
    // its own keys (reload) elsewhere on the page.
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        engine::log("tessolin: cannot start SDL video: %s", SDL_GetError());
        return false;
    }
    return openCanvas(false);
}

bool WebPage::openCanvas(bool software) {
    _window = SDL_CreateWindow(TITLE, 0, 0, std::max(1, viewportSize(0)), std::max(1, viewportSize(1)),
                               SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
    if (!_window) {
        engine::log("tessolin: cannot open the canvas: %s", SDL_GetError());
        return false;
    }
    if (!createRenderer(software)) return false;
    const engine::PictureKeeping keeping = engine::pictureKeeping(_renderer, webglKeepsBuffer());
    tellPictureKept(keeping == engine::PictureKeeping::KEPT ? 1 : 0);
    _sceneRenderer = std::make_unique<engine::SceneRenderer>(_renderer, keeping);
    _input = std::make_unique<engine::SdlInput>(_window, _renderer);
    return true;
}

// The renderers and their pictures go, and the window with them: SDL's WebGL renderer lets go
// of the canvas's input handlers with its context, and opening the window again makes them anew.
void WebPage::closeCanvas() {
    _input.reset();
    _sceneRenderer.reset();
    if (_renderer) SDL_DestroyRenderer(_renderer);
    _renderer = nullptr;
    if (_window) SDL_DestroyWindow(_window);
    _window = nullptr;
}

void WebPage::canvasLost() {
    engine::log("tessolin: the canvas lost its WebGL context");
    _canvasLost = true;
}

void WebPage::reopenCanvas(bool software) {
    engine::log(software ? "tessolin: the WebGL context did not come back; drawing with the software renderer"
                         : "tessolin: the WebGL context came back; the canvas opens again");
    closeCanvas();
    if (!openCanvas(software)) return;
    _canvasLost = false;
    fitView();
    forgetPicture();
}

bool WebPage::createRenderer(bool software) {
    if (!software) {
        _renderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_ACCELERATED);
        if (_renderer) return true;
        engine::log("tessolin: no WebGL (%s), drawing with the software renderer", SDL_GetError());
    }
    _renderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_SOFTWARE);
    if (_renderer) return true;
    engine::log("tessolin: cannot create a renderer: %s", SDL_GetError());
    return false;
}

void WebPage::setUpEngine() {
    int pixelWidth = 0, pixelHeight = 0;
    SDL_GetRendererOutputSize(_renderer, &pixelWidth, &pixelHeight);
    const engine::Size output(pixelWidth, pixelHeight);
    engine::FrontEndServices services;
    services.title = TITLE;
    services.framePixels = gameFrame(output);
    services.outputPixels = output;
    services.assetRoot = ASSET_ROOT;
    services.saveDirectory = SAVE_DIRECTORY;
    auto audio = std::make_unique<engine::SdlMixerAudioBackend>();
    _audio = audio.get();
    services.audio = std::move(audio);
    services.host = std::make_unique<WebHost>();
    services.install();
    // The page fetches the sounds after the game's first frame.
    for (const std::string& sound : GameApp::sounds()) engine::AudioEngine::getInstance()->expectSound(sound);
    fitView();
    showLanguage(engine::Device::isJapanese() ? 1 : 0);
}

bool WebPage::launch() {
    _application.initGLContextAttrs();
    if (!_application.applicationDidFinishLaunching()) {
        engine::log("tessolin: the application did not launch");
        return false;
    }
    // The sheets are decoded one a drawing from the first frames of the map on, before a screen
    // first shows them.
    _sceneRenderer->decodeSheetsAhead();
    _launched = true;
    _pacer = std::make_unique<engine::FramePacer>(secondsNow());
    return true;
}

int WebPage::animationFrame(double /*time*/, void* page) {
    auto* self = static_cast<WebPage*>(page);
    self->_stepRequested = false;
    self->step();
    return 0;
}

void WebPage::timerFired(void* page) {
    auto* self = static_cast<WebPage*>(page);
    self->_timer = 0;
    self->requestStep();
}

// Called as SDL queues an event (from the browser's own handlers): input wakes the page. SDL
// queues a marker of its own each time events are polled, which is no reason to wake.
int WebPage::eventArrived(void* page, SDL_Event* event) {
    if (event->type != SDL_POLLSENTINEL) static_cast<WebPage*>(page)->requestStep();
    return 0;
}

void WebPage::requestStep() {
    if (_stepRequested || _hidden) return;
    _stepRequested = true;
    emscripten_request_animation_frame(&WebPage::animationFrame, this);
}

void WebPage::scheduleNextStep() {
    if (_timer) emscripten_clear_timeout(_timer);
    _timer = 0;
    double now = secondsNow();
    // Until the game runs, the page looks each frame whether the save has been read.
    double wait = _launched ? std::min(_pacer->secondsToWait(now), _storage.secondsToWait(now)) : 0;
    if (wait <= ANIMATION_FRAME_SECONDS)
        requestStep();
    else if (std::isfinite(wait))
        _timer = emscripten_set_timeout(&WebPage::timerFired, (wait - ANIMATION_FRAME_SECONDS) * 1000, this);
}

void WebPage::step() {
    if (!_launched && _storage.isLoaded() && _sheets.isComplete() && !launch()) return;
    if (!_launched) {
        scheduleNextStep();
        return;
    }

    double start = emscripten_get_now();
    bool frameRan = false;
    SDL_Event event;
    if (SDL_PollEvent(&event)) {
        frameRan = _pacer->catchUp(secondsNow());
        do handle(event);
        while (SDL_PollEvent(&event));
    }
    frameRan |= _pacer->runDueFrame(secondsNow() + DISPLAY_FRAME_SLACK);
    engine::Director* director = engine::Director::getInstance();
    _dim.update();
    if (frameRan && director->needsDrawing() && !_canvasLost) {
        _sceneRenderer->draw(director->getRunningScene());
        SDL_RenderPresent(_renderer);
        director->didDraw();
        frameDrawn(emscripten_get_now() - start, static_cast<double>(_sceneRenderer->lastDrawnPixels()));
    }
    _back.update();
    _status.update();
    _storage.keep(engine::UserDefault::getInstance()->getChangeCount(), secondsNow());
    tellStorageTrouble();
    setAudible(_audio->isSounding() ? 1 : 0);
    scheduleNextStep();
}

void WebPage::tellStorageTrouble() {
    if (_toldStorageTrouble || !engine::Director::getInstance()->getRunningScene()) return;
    if (!_storage.isPersistent()) {
        WebHost::tellVisitOnly();
        _toldStorageTrouble = true;
    } else if (_storage.hasFailed()) {
        WebHost::tellNotStored();
        _toldStorageTrouble = true;
    }
}

void WebPage::handle(const SDL_Event& event) {
    if (!_input) return;
    if (event.type != SDL_WINDOWEVENT) {
        _input->handle(event);
        return;
    }
    if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) fitView();
    if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) _input->cancelTouches();
    if (event.window.event == SDL_WINDOWEVENT_EXPOSED) forgetPicture();
}

void WebPage::fitView() {
    if (!_renderer) return;
    int pixelWidth = 0, pixelHeight = 0;
    SDL_GetRendererOutputSize(_renderer, &pixelWidth, &pixelHeight);
    engine::Director::getInstance()->getOpenGLView()->fitViewportInto(engine::Size(pixelWidth, pixelHeight));
    engine::Director::getInstance()->requestDrawing();
}

int WebPage::visibilityChanged(int /*eventType*/, const void* event, void* page) {
    const auto* visibility = static_cast<const EmscriptenVisibilityChangeEvent*>(event);
    static_cast<WebPage*>(page)->setHidden(visibility->hidden);
    return 0;
}

void WebPage::setHidden(bool hidden) {
    if (hidden == _hidden) return;
    _hidden = hidden;
    if (hidden) {
        if (_input) _input->cancelTouches();
        if (_launched) {
            _application.applicationDidEnterBackground();
            // What going to the background stored is copied now: a hidden tab may be closed
            // or killed without another step.
            _storage.keep(engine::UserDefault::getInstance()->getChangeCount(), secondsNow());
        }
        return;
    }
    if (_launched) _application.applicationWillEnterForeground();
    // The browser may have dropped the hidden canvas's picture.
    forgetPicture();
}
