#include "web/WebPage.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>

#include "engine/platform/AudioEngine.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "engine/platform/UserDefault.h"
#include "engine/plugin/HostActivity.h"
#include "engine/render/SceneRenderer.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/FramePacer.h"
#include "engine/runtime/View.h"
#include "engine/scene/Scene.h"
#include "engine/sdl/SdlInput.h"
#include "engine/sdl/SdlMixerAudioBackend.h"
#include "engine/sdl/SystemFontMeasurer.h"
#include "game/app/SheetDensity.h"
#include "web/WebHost.h"

namespace {

constexpr char TITLE[] = "Tessolin";
constexpr char ASSET_ROOT[] = "/assets";
constexpr char SAVE_DIRECTORY[] = "/save";
// The browser steps once per display frame, a little early or late: a frame due within this
// many seconds runs now rather than a whole display frame later.
constexpr double DISPLAY_FRAME_SLACK = 0.004;

EM_JS(int, viewportSize, (int height), { return height ? window.innerHeight : window.innerWidth; });
// A phone or tablet: the main pointer is a finger.
EM_JS(int, isHandheld, (), { return window.matchMedia("(pointer: coarse)").matches ? 1 : 0; });
// Tells the page that a frame was drawn and how many milliseconds its step took.
EM_JS(void, frameDrawn, (double milliseconds), { Module.tessolinFrameDrawn(milliseconds); });

double secondsNow() {
    return emscripten_get_now() / 1000;
}

// The frame the game is laid out for. A handheld screen turns: its frame is the canvas as it is
// when held upright, so that a page opened sideways shows the upright game letterboxed and the
// whole of it once turned. Elsewhere a landscape window gets a portrait frame of its height.
engine::Size gameFrame(const engine::Size& canvasPixels) {
    if (!isHandheld()) return engine::View::portraitFrame(canvasPixels);
    return engine::Size(std::min(canvasPixels.width, canvasPixels.height),
                        std::max(canvasPixels.width, canvasPixels.height));
}

}  // namespace

WebPage::WebPage(engine::Application& application)
    : _application(application), _storage(SAVE_DIRECTORY), _sheets(ASSET_ROOT) {}

WebPage::~WebPage() = default;

bool WebPage::start() {
    if (!open()) return false;
    setUpEngine();
    _sheets.fetch(SheetDensity::forOutput(emscripten_get_device_pixel_ratio()));
    _storage.load();
    emscripten_set_visibilitychange_callback(this, false, [](int type, const EmscriptenVisibilityChangeEvent* event, void* page) -> EM_BOOL {
        return visibilityChanged(type, event, page);
    });
    emscripten_set_main_loop_arg(&WebPage::frame, this, 0, false);
    return true;
}

bool WebPage::open() {
    // Touches arrive as finger events; the mouse events SDL makes from them would double them.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // Keys are read on the canvas only, so that the page keeps the browser's own (reload).
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        engine::log("tessolin: cannot start SDL video: %s", SDL_GetError());
        return false;
    }
    _window = SDL_CreateWindow(TITLE, 0, 0, std::max(1, viewportSize(0)), std::max(1, viewportSize(1)),
                               SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
    if (!_window) {
        engine::log("tessolin: cannot open the canvas: %s", SDL_GetError());
        return false;
    }
    _renderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_ACCELERATED);
    if (!_renderer) {
        engine::log("tessolin: cannot create a renderer: %s", SDL_GetError());
        return false;
    }
    _sceneRenderer = std::make_unique<engine::SceneRenderer>(_renderer);
    _input = std::make_unique<engine::SdlInput>(_window, _renderer);
    return true;
}

void WebPage::setUpEngine() {
    engine::Log::installAndroidLogger();
    int pixelWidth = 0, pixelHeight = 0;
    SDL_GetRendererOutputSize(_renderer, &pixelWidth, &pixelHeight);
    engine::View* view = engine::View::create(TITLE, gameFrame(engine::Size(pixelWidth, pixelHeight)));
    engine::Director::getInstance()->setOpenGLView(view);
    fitView();
    engine::FileUtils::getInstance()->setResourceRoot(ASSET_ROOT);
    engine::FileUtils::getInstance()->setWritablePath(SAVE_DIRECTORY);
    engine::UserDefault::setDatabasePath(std::string(SAVE_DIRECTORY) + "/" + engine::UserDefault::kFileName);
    engine::TextMeasurer::install(new engine::SystemFontMeasurer);
    engine::AudioEngine::getInstance()->setBackend(std::make_unique<engine::SdlMixerAudioBackend>());
    engine::HostActivity::setInstance(std::make_unique<WebHost>());
}

bool WebPage::launch() {
    _application.initGLContextAttrs();
    if (!_application.applicationDidFinishLaunching()) {
        engine::log("tessolin: the application did not launch");
        emscripten_cancel_main_loop();
        return false;
    }
    _launched = true;
    _pacer = std::make_unique<engine::FramePacer>(secondsNow());
    return true;
}

void WebPage::frame(void* page) {
    static_cast<WebPage*>(page)->step();
}

void WebPage::step() {
    if (_storage.isSyncing()) return;
    if (!_launched && (!_storage.isLoaded() || !_sheets.isSettled() || !launch())) return;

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
    if (frameRan && director->needsDrawing()) {
        _sceneRenderer->draw(director->getRunningScene());
        SDL_RenderPresent(_renderer);
        director->didDraw();
        frameDrawn(emscripten_get_now() - start);
    }
    _storage.syncIfChanged(engine::UserDefault::getInstance()->getChangeCount());
}

void WebPage::handle(const SDL_Event& event) {
    if (event.type != SDL_WINDOWEVENT) {
        _input->handle(event);
        return;
    }
    if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) fitView();
    if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) _input->cancelTouches();
    if (event.window.event == SDL_WINDOWEVENT_EXPOSED) engine::Director::getInstance()->requestDrawing();
}

void WebPage::fitView() {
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
        _input->cancelTouches();
        if (_launched) _application.applicationDidEnterBackground();
        emscripten_pause_main_loop();
        return;
    }
    if (_launched) _application.applicationWillEnterForeground();
    engine::Director::getInstance()->requestDrawing();
    emscripten_resume_main_loop();
}
