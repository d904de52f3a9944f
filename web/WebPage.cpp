#include "web/WebPage.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>

#include "engine/platform/AudioEngine.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "engine/platform/SdlMixerAudioBackend.h"
#include "engine/platform/SystemFontMeasurer.h"
#include "engine/platform/UserDefault.h"
#include "engine/plugin/HostActivity.h"
#include "engine/render/SceneRenderer.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/View.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ScrollView.h"
#include "web/WebHost.h"

namespace {

constexpr char TITLE[] = "Tessolin";
constexpr char ASSET_ROOT[] = "/assets";
constexpr char SAVE_DIRECTORY[] = "/save";
// The widest column the portrait layout fills: 2 wide for 3 high.
constexpr double MAX_WIDTH_PER_HEIGHT = 2.0 / 3.0;
constexpr int MOUSE_TOUCH_ID = 0;
constexpr double MAX_FRAME_SECONDS = 0.25;

using Phase = engine::EventDispatcher::Phase;

engine::EventDispatcher* dispatcher() {
    return engine::Director::getInstance()->getEventDispatcher();
}

EM_JS(double, viewportSize, (int height), { return height ? window.innerHeight : window.innerWidth; });
EM_JS(void, fitCanvas, (double aspect), { Module.tessolinFitCanvas(aspect); });
EM_JS(void, frameDrawn, (), { Module.tessolinFrameDrawn(); });

int touchIdOf(SDL_FingerID finger) {
    return static_cast<int>(finger % 1000000) + 1;
}

}  // namespace

WebPage::WebPage(engine::Application& application) : _application(application), _storage(SAVE_DIRECTORY) {}

WebPage::~WebPage() = default;

bool WebPage::start() {
    if (!open()) return false;
    setUpEngine();
    _storage.load();
    emscripten_set_visibilitychange_callback(this, false, [](int type, const EmscriptenVisibilityChangeEvent* event, void* page) -> EM_BOOL {
        return visibilityChanged(type, event, page);
    });
    _lastFrameMs = emscripten_get_now();
    emscripten_set_main_loop_arg(&WebPage::frame, this, 0, false);
    return true;
}

bool WebPage::open() {
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // Keys stay with the page (browser shortcuts, reload) instead of the canvas.
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        engine::log("tessolin: cannot start SDL video: %s", SDL_GetError());
        return false;
    }
    double viewportWidth = viewportSize(0);
    double viewportHeight = viewportSize(1);
    int height = static_cast<int>(viewportHeight);
    int width = static_cast<int>(std::min(viewportWidth, viewportHeight * MAX_WIDTH_PER_HEIGHT));
    _window = SDL_CreateWindow(TITLE, 0, 0, std::max(1, width), std::max(1, height), SDL_WINDOW_ALLOW_HIGHDPI);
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
    // The page keeps the canvas's shape in the viewport when it is resized or turned.
    fitCanvas(static_cast<double>(width) / height);
    return true;
}

void WebPage::setUpEngine() {
    engine::Log::installAndroidLogger();
    int pixelWidth = 0, pixelHeight = 0;
    SDL_GetRendererOutputSize(_renderer, &pixelWidth, &pixelHeight);
    engine::View* view = engine::View::create(TITLE, engine::Size(pixelWidth, pixelHeight));
    engine::Director::getInstance()->setOpenGLView(view);
    engine::FileUtils::getInstance()->setResourceRoot(ASSET_ROOT);
    engine::FileUtils::getInstance()->setWritablePath(SAVE_DIRECTORY);
    engine::UserDefault::setDatabasePath(std::string(SAVE_DIRECTORY) + "/UserDefault.sqlite");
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
    return true;
}

void WebPage::frame(void* page) {
    static_cast<WebPage*>(page)->step();
}

void WebPage::step() {
    if (_storage.isSyncing()) return;
    if (!_launched && (!_storage.isLoaded() || !launch())) return;

    SDL_Event event;
    while (SDL_PollEvent(&event)) handle(event);

    engine::Director* director = engine::Director::getInstance();
    double now = emscripten_get_now();
    double elapsed = std::min((now - _lastFrameMs) / 1000, MAX_FRAME_SECONDS);
    _lastFrameMs = now;
    if (director->mainLoop(static_cast<float>(elapsed))) {
        _sceneRenderer->draw(director->getRunningScene());
        SDL_RenderPresent(_renderer);
        frameDrawn();
    }
    _storage.syncIfChanged(engine::UserDefault::getInstance()->getChangeCount());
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
        cancelTouches();
        if (_launched) _application.applicationDidEnterBackground();
        emscripten_pause_main_loop();
        return;
    }
    if (_launched) _application.applicationWillEnterForeground();
    _lastFrameMs = emscripten_get_now();
    emscripten_resume_main_loop();
}

void WebPage::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID)
                touch(Phase::BEGAN, MOUSE_TOUCH_ID, toDesign(event.button.x, event.button.y));
            break;
        case SDL_MOUSEMOTION:
            if (isDown(MOUSE_TOUCH_ID)) touch(Phase::MOVED, MOUSE_TOUCH_ID, toDesign(event.motion.x, event.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT && isDown(MOUSE_TOUCH_ID))
                touch(Phase::ENDED, MOUSE_TOUCH_ID, toDesign(event.button.x, event.button.y));
            break;
        case SDL_MOUSEWHEEL:
            scrollWheel(event.wheel);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            int id = touchIdOf(event.tfinger.fingerId);
            if (event.type != SDL_FINGERDOWN && !isDown(id)) break;
            Phase phase = event.type == SDL_FINGERDOWN ? Phase::BEGAN
                          : event.type == SDL_FINGERUP ? Phase::ENDED
                                                       : Phase::MOVED;
            int width = 0, height = 0;
            SDL_GetWindowSize(_window, &width, &height);
            touch(phase, id, toDesign(event.tfinger.x * width, event.tfinger.y * height));
            break;
        }
        default:
            break;
    }
}

engine::Vec2 WebPage::toDesign(float windowX, float windowY) const {
    int width = 0, height = 0, pixelWidth = 0, pixelHeight = 0;
    SDL_GetWindowSize(_window, &width, &height);
    SDL_GetRendererOutputSize(_renderer, &pixelWidth, &pixelHeight);
    float scaleX = width > 0 ? static_cast<float>(pixelWidth) / width : 1;
    float scaleY = height > 0 ? static_cast<float>(pixelHeight) / height : 1;
    return engine::Director::getInstance()->getOpenGLView()->frameToDesign(
        engine::Vec2(windowX * scaleX, windowY * scaleY));
}

void WebPage::touch(Phase phase, int id, const engine::Vec2& point) {
    if (phase == Phase::BEGAN || phase == Phase::MOVED)
        _touchesDown[id] = point;
    else
        _touchesDown.erase(id);
    dispatcher()->dispatchTouch(phase, id, point);
}

void WebPage::scrollWheel(const SDL_MouseWheelEvent& wheel) {
    if (isDown(MOUSE_TOUCH_ID)) return;
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    engine::ScrollView* view = engine::ScrollView::findAt(engine::Director::getInstance()->getRunningScene(),
                                                          toDesign(static_cast<float>(x), static_cast<float>(y)));
    if (view) view->scrollByWheel(wheel.preciseY);
}

void WebPage::cancelTouches() {
    std::map<int, engine::Vec2> down;
    down.swap(_touchesDown);
    for (const auto& [id, point] : down) dispatcher()->dispatchTouch(Phase::CANCELLED, id, point);
}
