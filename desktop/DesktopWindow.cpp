#include "desktop/DesktopWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "desktop/DesktopHost.h"
#include "desktop/WindowIcon.h"
#include "desktop/WindowManager.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/Log.h"
#include "engine/platform/RecordingAudioBackend.h"
#include "engine/platform/UserDefault.h"
#include "engine/plugin/HostActivity.h"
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

namespace {

constexpr char TITLE[] = "Tessolin";
// The default window: a tall phone at twice the design size.
constexpr int DEFAULT_WIDTH = 640;
constexpr int DEFAULT_HEIGHT = 1136;
constexpr int MIN_WINDOW_SIDE = WindowGeometry::MIN_SIDE;

// Without a render node of a GPU, OpenGL can only rasterise on the CPU.
bool hasGpuRenderNode() {
#ifdef __linux__
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error))
        if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
    return false;
#else
    return true;
#endif
}

// True when the renderer draws through an OpenGL that rasterises on the CPU (Mesa's llvmpipe,
// softpipe or swrast, as under Xvfb or without a GPU driver).
bool isSoftwareOpenGl() {
    using GetString = const unsigned char* (*)(unsigned);
    constexpr unsigned GL_RENDERER_NAME = 0x1F01;
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString && SDL_GL_GetCurrentContext() ? getString(GL_RENDERER_NAME) : nullptr;
    if (!name) return false;
    std::string renderer(reinterpret_cast<const char*>(name));
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
        if (renderer.find(software) != std::string::npos) return true;
    return false;
}

double secondsNow() {
    return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
}

// Sleeps until an event comes or `seconds` have passed (rounded up to whole milliseconds, so
// that a timer is due on waking); true with the event.
bool waitForEvent(SDL_Event& event, double seconds) {
    if (seconds <= 0) return SDL_PollEvent(&event);
    if (seconds > INT32_MAX / 1000.0) return SDL_WaitEvent(&event);
    return SDL_WaitEventTimeout(&event, static_cast<int>(std::ceil(seconds * 1000)));
}

}  // namespace

DesktopWindow::DesktopWindow(const CommandLine& options)
    : _options(options),
      _saveDirectory(options.saveDirectory.empty() ? defaultSaveDirectory() : options.saveDirectory) {}

DesktopWindow::~DesktopWindow() { close(); }

std::string DesktopWindow::defaultSaveDirectory() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && *dataHome) return std::string(dataHome) + "/tessolin";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/tessolin";
}

int DesktopWindow::run(engine::Application& application) {
    if (!open()) return 1;
    setUpEngine();
    application.initGLContextAttrs();
    if (!application.applicationDidFinishLaunching()) {
        engine::log("tessolin: the application did not launch");
        return 1;
    }
    _sceneRenderer->decodeSheetsAhead();
    loop(application);
    return 0;
}

bool DesktopWindow::open() {
    // Touches arrive as finger events; the mouse events SDL makes from them would double them.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        engine::log("tessolin: cannot start SDL video: %s", SDL_GetError());
        return false;
    }
    _windowed = initialGeometry();
    _window = SDL_CreateWindow(TITLE, _windowed.x, _windowed.y, _windowed.width, _windowed.height,
                               SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
    if (!_window) {
        engine::log("tessolin: cannot open a window: %s", SDL_GetError());
        return false;
    }
    WindowIcon::set(_window);
    // OpenGL rasterising on the CPU (no GPU, or Xvfb) costs several times what SDL's own
    // software renderer does, which also keeps its picture, so that only what changed is drawn
    // again. Without a GPU the OpenGL libraries are not even loaded (they take 50 MB).
    if (hasGpuRenderNode()) _renderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_ACCELERATED);
    if (_renderer && isSoftwareOpenGl()) {
        SDL_DestroyRenderer(_renderer);
        _renderer = nullptr;
    }
    if (!_renderer) {
        engine::log("tessolin: no GPU here; drawing with SDL's software renderer");
        // Pictures scaled as the headless runner does: smooth scaling costs more than drawing.
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
        // Else SDL shows the window's pixels through OpenGL.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    if (!_renderer) _renderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_SOFTWARE);
    if (!_renderer) {
        engine::log("tessolin: cannot create a renderer: %s", SDL_GetError());
        return false;
    }
    keepTextReadable();
    // A window's OpenGL buffers are swapped at each present: only the software renderer's
    // surface keeps its picture.
    _sceneRenderer = std::make_unique<engine::SceneRenderer>(_renderer, engine::pictureKeeping(_renderer, false));
    _input = std::make_unique<engine::SdlInput>(_window, _renderer);
    return true;
}

// The window shrinks only as far as every text of the game stays readable; a smaller one grows.
// Set before the window is first drawn: set later, with no window manager, SDL missed the next
// resize.
void DesktopWindow::keepTextReadable() {
    int pixelWidth = 0, pixelHeight = 0;
    SDL_GetRendererOutputSize(_renderer, &pixelWidth, &pixelHeight);
    const engine::Size frame = engine::View::portraitFrame(engine::Size(pixelWidth, pixelHeight));
    const WindowGeometry smallest =
        WindowGeometry::smallestReadable(frame.width, frame.height, GameApp::designSize(frame).width);
    int width = 0, height = 0;
    SDL_GetWindowSize(_window, &width, &height);
    if (width < smallest.width || height < smallest.height)
        engine::log("tessolin: a window of %d x %d is too small to read the game; made at least %d x %d", width, height,
                    smallest.width, smallest.height);
    SDL_SetWindowMinimumSize(_window, smallest.width, smallest.height);
}

WindowGeometry DesktopWindow::initialGeometry() const {
    WindowGeometry geometry{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, DEFAULT_WIDTH, DEFAULT_HEIGHT};
    const std::optional<WindowGeometry> firstScreen = usableArea(0);
    if (_options.window) {
        geometry.width = static_cast<int>(_options.window->width);
        geometry.height = static_cast<int>(_options.window->height);
        return firstScreen ? centredSize(geometry, *firstScreen) : geometry;
    }
    if (auto remembered = WindowGeometry::load(WindowGeometry::pathIn(_saveDirectory))) {
        // Still on a screen (a monitor may have gone since), else centred on the first one.
        const long long cornerX = static_cast<long long>(remembered->x) + MIN_WINDOW_SIDE / 2;
        const long long cornerY = static_cast<long long>(remembered->y) + MIN_WINDOW_SIDE / 2;
        for (int display = 0; display < SDL_GetNumVideoDisplays(); ++display) {
            SDL_Rect bounds;
            if (SDL_GetDisplayBounds(display, &bounds) != 0) continue;
            const bool inside = cornerX >= bounds.x && cornerX < static_cast<long long>(bounds.x) + bounds.w &&
                                cornerY >= bounds.y && cornerY < static_cast<long long>(bounds.y) + bounds.h;
            auto usable = usableArea(display);
            if (inside && usable) return fitted(*remembered, *usable);
        }
        geometry.width = remembered->width;
        geometry.height = remembered->height;
        return firstScreen ? centredSize(geometry, *firstScreen) : geometry;
    }
    // The default phone shape, made smaller on a screen that cannot hold it.
    if (firstScreen && firstScreen->height > 0) {
        const int tallest = firstScreen->height * 9 / 10;
        if (geometry.height > tallest) {
            geometry.width = std::max(MIN_WINDOW_SIDE, geometry.width * tallest / geometry.height);
            geometry.height = std::max(MIN_WINDOW_SIDE, tallest);
        }
    }
    return geometry;
}

std::optional<WindowGeometry> DesktopWindow::usableArea(int display) {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return std::nullopt;
    return WindowGeometry{usable.x, usable.y, usable.w, usable.h};
}

WindowGeometry DesktopWindow::fitted(const WindowGeometry& wanted, const WindowGeometry& usable) {
    const WindowGeometry geometry = wanted.fittedInto(usable);
    if (!(geometry == wanted))
        engine::log(
            "tessolin: a window of %d x %d at (%d, %d) does not fit the screen's %d x %d at (%d, %d); "
            "opening it at %d x %d at (%d, %d)",
            wanted.width, wanted.height, wanted.x, wanted.y, usable.width, usable.height, usable.x, usable.y,
            geometry.width, geometry.height, geometry.x, geometry.y);
    return geometry;
}

WindowGeometry DesktopWindow::centredSize(const WindowGeometry& wanted, const WindowGeometry& usable) {
    const WindowGeometry size = fitted(WindowGeometry{usable.x, usable.y, wanted.width, wanted.height}, usable);
    return WindowGeometry{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width, size.height};
}

void DesktopWindow::setUpEngine() {
    int pixelWidth = 0, pixelHeight = 0;
    SDL_GetRendererOutputSize(_renderer, &pixelWidth, &pixelHeight);
    const engine::Size output(pixelWidth, pixelHeight);
    engine::FrontEndServices services;
    services.title = TITLE;
    services.framePixels = engine::View::portraitFrame(output);
    services.outputPixels = output;
    services.assetRoot = _options.assetRoot;
    services.saveDirectory = _saveDirectory;
    services.language = _options.language;
    services.audio = std::make_unique<engine::SdlMixerAudioBackend>();
    services.host = std::make_unique<DesktopHost>();
    services.install();
    SDL_SetWindowTitle(_window, engine::Director::getInstance()->getOpenGLView()->getTitle().c_str());
    fitView();
}

void DesktopWindow::loop(engine::Application& application) {
    engine::Director* director = engine::Director::getInstance();
    engine::FramePacer pacer(secondsNow());
    while (_running) {
        SDL_Event event;
        bool frameRan = false;
        if (waitForEvent(event, pacer.secondsToWait(secondsNow()))) {
            frameRan = pacer.catchUp(secondsNow());
            // The wait pumped the X connection: what it brought is drained without pumping again.
            do handle(event, application);
            while (_running && SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0);
            if (!_running) break;
        }
        frameRan |= pacer.runDueFrame(secondsNow());
        if (frameRan && director->needsDrawing()) {
            if (_sceneRenderer->draw(director->getRunningScene())) present();
            director->didDraw();
        }
    }
}

// A software renderer draws into the window's surface: only the parts drawn again are shown.
void DesktopWindow::present() {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(_renderer, &info) != 0 || !(info.flags & SDL_RENDERER_SOFTWARE)) {
        SDL_RenderPresent(_renderer);
        return;
    }
    SDL_RenderFlush(_renderer);
    const std::vector<SDL_Rect>& rects = _sceneRenderer->lastDrawnRects();
    SDL_UpdateWindowSurfaceRects(_window, rects.data(), static_cast<int>(rects.size()));
}

void DesktopWindow::handle(const SDL_Event& event, engine::Application& application) {
    switch (event.type) {
        case SDL_QUIT:
            _running = false;
            break;
        case SDL_WINDOWEVENT:
            handleWindowEvent(event.window, application);
            break;
        case SDL_KEYDOWN:
            // F11 and Alt+Enter belong to the window; other keys go to the game.
            if (!toggleFullScreenBy(event.key)) _input->handle(event);
            break;
        default:
            _input->handle(event);
            break;
    }
}

void DesktopWindow::handleWindowEvent(const SDL_WindowEvent& event, engine::Application& application) {
    switch (event.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
            _input->cancelTouches();
            if (!_inBackground) application.applicationDidEnterBackground();
            _inBackground = true;
            break;
        case SDL_WINDOWEVENT_RESTORED:
            if (_inBackground) application.applicationWillEnterForeground();
            _inBackground = false;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            _input->cancelTouches();
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            fitView();
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            _sceneRenderer->forgetPicture();
            engine::Director::getInstance()->requestDrawing();
            break;
        default:
            break;
    }
}

void DesktopWindow::fitView() {
    engine::View* view = engine::Director::getInstance()->getOpenGLView();
    int pixelWidth = 0, pixelHeight = 0;
    SDL_GetRendererOutputSize(_renderer, &pixelWidth, &pixelHeight);
    if (view) view->fitViewportInto(engine::Size(pixelWidth, pixelHeight));
    engine::Director::getInstance()->requestDrawing();
}

bool DesktopWindow::isFullScreen() const {
    return _coveringScreen || (SDL_GetWindowFlags(_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void DesktopWindow::toggleFullScreen() {
    if (!isFullScreen()) _windowed = currentGeometry();
    _input->cancelTouches();
    if (_coveringScreen || !WindowManager::takesFullScreenRequests(_window)) {
        coverScreen(!_coveringScreen);
    } else if (SDL_SetWindowFullscreen(_window, isFullScreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        engine::log("tessolin: cannot switch full screen: %s", SDL_GetError());
    }
    fitView();
}

// With no window manager to carry out full screen, the window itself is moved over its whole
// screen, without a border, and back to its windowed place and size.
void DesktopWindow::coverScreen(bool cover) {
    SDL_Rect area{_windowed.x, _windowed.y, _windowed.width, _windowed.height};
    if (cover && SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(_window)), &area) != 0) {
        engine::log("tessolin: cannot switch full screen: %s", SDL_GetError());
        return;
    }
    _coveringScreen = cover;
    SDL_SetWindowBordered(_window, cover ? SDL_FALSE : SDL_TRUE);
    SDL_SetWindowSize(_window, area.w, area.h);
    SDL_SetWindowPosition(_window, area.x, area.y);
}

bool DesktopWindow::toggleFullScreenBy(const SDL_KeyboardEvent& key) {
    const SDL_Keycode code = key.keysym.sym;
    const bool altEnter = (key.keysym.mod & KMOD_ALT) && (code == SDLK_RETURN || code == SDLK_KP_ENTER);
    if (code != SDLK_F11 && !altEnter) return false;
    if (!key.repeat) toggleFullScreen();
    return true;
}

WindowGeometry DesktopWindow::currentGeometry() const {
    WindowGeometry geometry;
    SDL_GetWindowPosition(_window, &geometry.x, &geometry.y);
    SDL_GetWindowSize(_window, &geometry.width, &geometry.height);
    // The window is placed by its frame but reports where its inside is: keep the frame's
    // corner, or every launch would move the window by its title bar.
    int top = 0, left = 0;
    if (SDL_GetWindowBordersSize(_window, &top, &left, nullptr, nullptr) == 0) {
        geometry.x -= left;
        geometry.y -= top;
    }
    return geometry;
}

void DesktopWindow::saveGeometry() const {
    (isFullScreen() ? _windowed : currentGeometry()).save(WindowGeometry::pathIn(_saveDirectory));
}

void DesktopWindow::close() {
    // The desktop host needs the clipboard and the running scene, both gone below.
    engine::HostActivity::setInstance(nullptr);
    engine::Director::reset();
    // Changes the store could not take yet get a last, bounded wait; what is lost is logged.
    engine::UserDefault::destroyInstance();
    // The mixer backend closes its audio device before SDL shuts down.
    engine::AudioEngine::getInstance()->setBackend(std::make_unique<engine::RecordingAudioBackend>());
    _sceneRenderer.reset();
    if (_window) saveGeometry();
    if (_renderer) SDL_DestroyRenderer(_renderer);
    if (_window) SDL_DestroyWindow(_window);
    _renderer = nullptr;
    _window = nullptr;
    SDL_Quit();
}
