/*
 * Drives the application frame by frame on a clock, random source, audio backend and log sink that
 * the runner supplies. The constructor installs these process-wide and the destructor takes them
 * down again; launch comes between, before any input. Taps, drags, key presses and advance all run
 * their frames through step, which also moves the virtual clock. shot keeps its canvas, and
 * drawingDifference needs it for the comparison.
 */
#include "headless/HeadlessRunner.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/platform/Clock.h"
#include "engine/platform/Device.h"
#include "engine/platform/Log.h"
#include "engine/platform/Random.h"
#include "engine/platform/RecordingAudioBackend.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/SoftwareCanvas.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/View.h"
#include "engine/scene/Scene.h"
#include "frontend/FrontEndServices.h"
#include "headless/SceneJson.h"

namespace engine {

namespace {

// Must stay the inverse of HeadlessRunner::FRAME, or the wall clock drifts from the time the
// frames add up to.
constexpr int FRAMES_PER_SECOND = 60;
constexpr int TOUCH_ID = 0;

// Rounds to the nearest frame: 0.5 s gives 30, 0.02 s gives 1 and 0.005 s gives 0. Zero and
// negative times give 0.
int framesFor(float seconds) {
    return seconds > 0 ? static_cast<int>(std::lround(seconds / HeadlessRunner::FRAME)) : 0;
}

// A fixed xorshift sequence, so that two runs of one script draw the same random decorations.
std::function<uint32_t()> repeatableRandomSource() {
    // The state lives in the closure, so each new source starts from the same seed. The seed must
    // not be zero, because xorshift would then return zero for ever.
    return [state = uint32_t{0x2545F491}]() mutable {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
}

EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }

std::string describe(const Color4B& color) {
    return "rgba(" + std::to_string(color.r) + ", " + std::to_string(color.g) + ", " + std::to_string(color.b) + ", " +
           std::to_string(color.a) + ")";
}

}  // namespace

HeadlessRunner::HeadlessRunner(const Options& options) : _options(options), _now(options.epoch) {
    Director::reset();
    FrontEndServices services;
    // Laid out as the desktop window lays out an output of this size: a landscape window gets
    // the portrait game, letterboxed, and shots show the whole window with its bars.
    services.framePixels = View::portraitFrame(options.windowPixels);
    services.outputPixels = options.windowPixels;
    services.assetRoot = options.assetRoot;
    services.saveDirectory = options.saveDirectory;
    services.language = options.language;
    auto audio = std::make_unique<RecordingAudioBackend>();
    // Taken before the move hands ownership to the services; the runner keeps only this non-owning
    // pointer for audio().
    _audio = audio.get();
    services.audio = std::move(audio);
    services.logSink = [this](const std::string& line) { _logLines.push_back(line); };
    services.install();

    // Reads _now at each call, so step and advanceClock take effect at once.
    Clock::setSource([this] { return _now; });
    Random::setSource(repeatableRandomSource());
}

// The clock source and log sink capture this runner, so they must be gone before it is. The
// director is reset first, while both are still in place for anything that its teardown calls.
HeadlessRunner::~HeadlessRunner() {
    Director::reset();
    UserDefault::destroyInstance();
    Clock::setSource({});
    Random::setSource({});
    Device::setLanguageOverride("");
    Log::setSink({});
}

bool HeadlessRunner::launch(Application& application) {
    application.initGLContextAttrs();
    return application.applicationDidFinishLaunching();
}

// The frame count carries over between calls: after 90 frames the clock has moved one second, and
// 30 more frames bring the next. The clock moves after the main loop, so the 60th frame still sees
// the old second.
void HeadlessRunner::step() {
    Director::getInstance()->mainLoop(FRAME);
    if (++_framesIntoSecond == FRAMES_PER_SECOND) {
        _framesIntoSecond = 0;
        ++_now;
    }
}

void HeadlessRunner::advance(float seconds) {
    for (int frame = framesFor(seconds); frame > 0; --frame) step();
}

// Leaves the frames already counted towards the next second as they are.
void HeadlessRunner::advanceClock(int64_t seconds) { _now += seconds; }

// No frame runs after the release, so a caller must advance before animations started by it can
// move.
void HeadlessRunner::tap(const Vec2& point) {
    dispatcher()->dispatchTouch(EventDispatcher::Phase::BEGAN, TOUCH_ID, point);
    step();
    dispatcher()->dispatchTouch(EventDispatcher::Phase::ENDED, TOUCH_ID, point);
}

void HeadlessRunner::pressKey(KeyCode key) {
    dispatcher()->dispatchKey(key);
    step();
}

// Runs at least one frame, even for zero seconds. A drag of 0.05 s takes 3 frames, with moves at
// 1/3, 2/3 and the whole way, so the last move already lands on the end point and the release
// follows with no frame between.
void HeadlessRunner::drag(const Vec2& from, const Vec2& to, float seconds) {
    dispatcher()->dispatchTouch(EventDispatcher::Phase::BEGAN, TOUCH_ID, from);
    int frames = std::max(1, framesFor(seconds));
    for (int frame = 1; frame <= frames; ++frame) {
        step();
        float t = static_cast<float>(frame) / frames;
        dispatcher()->dispatchTouch(EventDispatcher::Phase::MOVED, TOUCH_ID, from + (to - from) * t);
    }
    dispatcher()->dispatchTouch(EventDispatcher::Phase::ENDED, TOUCH_ID, to);
}

std::string HeadlessRunner::dumpJson() const { return SceneJson::dump(Director::getInstance()->getRunningScene()); }

bool HeadlessRunner::shot(const std::string& pngPath) {
    if (!_canvas) _canvas = std::make_unique<SoftwareCanvas>(_options.windowPixels);
    _canvas->draw(Director::getInstance()->getRunningScene());
    return _canvas->savePng(pngPath);
}

// Call it straight after shot: the reference draws the scene as it is now, so frames run in
// between would show up as differences. With no shot taken it returns a message, not the empty
// string that means agreement.
std::string HeadlessRunner::drawingDifference() {
    if (!_canvas) return "no shot to compare";
    if (!_referenceCanvas)
        _referenceCanvas = std::make_unique<SoftwareCanvas>(_options.windowPixels, SceneRenderer::Drawing::REFERENCE);
    _referenceCanvas->draw(Director::getInstance()->getRunningScene());
    int x = 0, y = 0;
    int differing = _canvas->countDifferences(*_referenceCanvas, x, y);
    if (differing == 0) return "";
    return "the drawing differs from the reference drawing at " + std::to_string(differing) + " pixels; pixel (" +
           std::to_string(x) + ", " + std::to_string(y) + ") is " + describe(_canvas->pixelAt(x, y)) + ", not " +
           describe(_referenceCanvas->pixelAt(x, y));
}

RecordingAudioBackend& HeadlessRunner::audio() const { return *_audio; }

}  // namespace engine
