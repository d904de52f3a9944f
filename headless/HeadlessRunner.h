#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "engine/runtime/KeyCode.h"

namespace engine {

class Application;
class Node;
class RecordingAudioBackend;
class SoftwareCanvas;

// Runs the real application with no window: a virtual wall clock, a repeatable random
// source (the same script gives the same screens), frames of 1/60 s,
// touches injected at design points, key presses, audio recorded instead of played, log lines captured.
// Used by the `tessolin --headless` script runner and by tests.
class HeadlessRunner {
public:
    struct Options {
        std::string assetRoot;         // asset root (folders stages, fonts, images, sounds)
        std::string saveDirectory;     // where the save database lives (created when missing)
        std::string language;          // "" = from the environment, else "ja", "en", ...
        Size windowPixels{640, 1136};  // window size in pixels (laid out as the desktop does)
        int64_t epoch = 1767225600;    // wall clock at start (seconds since the Unix epoch)
        bool checkDrawing = false;     // every shot is also drawn the reference way and compared
    };
    static constexpr float FRAME = 1.0f / 60.0f;
    // The largest frame drawn (4096 x 4096 pixels take 64 MB).
    static constexpr int MAX_WINDOW_SIDE = 4096;
    // The latest start of the wall clock: far past any date a test needs, and far enough below
    // the end of 64 bits for any run's clock steps.
    static constexpr int64_t MAX_EPOCH = int64_t{1} << 40;

    // Sets up the engine (director, view, search root, store path, clock, audio, fonts, log
    // capture) for a fresh run; the application is launched by launch().
    explicit HeadlessRunner(const Options& options);
    ~HeadlessRunner();

    // Calls the application's launch events; returns what applicationDidFinishLaunching returned.
    bool launch(Application& application);

    // Runs frames of 1/60 s until `seconds` have passed (rounded to whole frames).
    void advance(float seconds);
    // Moves the wall clock forward without running frames (the app was closed).
    void advanceClock(int64_t seconds);
    int64_t now() const { return _now; }

    // A touch down and up at a design point (origin bottom left, y up), one frame apart.
    void tap(const Vec2& point);
    // A key press, then one frame.
    void pressKey(KeyCode key);
    // Touch down at `from`, moves every frame, up at `to` after `seconds`.
    void drag(const Vec2& from, const Vec2& to, float seconds);

    // The running scene as JSON: every node with type, tag, z, visible, opacity, box
    // ([x, y, w, h], world, design points), text for labels, frame for sprites, enabled
    // for menu items, children.
    std::string dumpJson() const;
    // Draws the current frame with the software renderer and writes a PNG.
    bool shot(const std::string& pngPath);
    bool checksDrawing() const { return _options.checkDrawing; }
    // Draws the current frame again with the reference drawing (SceneRenderer::Drawing) and
    // compares it with the last shot: "" when they agree pixel for pixel, else where they differ.
    std::string drawingDifference();

    RecordingAudioBackend& audio() const;
    const std::vector<std::string>& logLines() const { return _logLines; }

private:
    // One frame of 1/60 s; every 60 frames the wall clock moves on by a second.
    void step();

    Options _options;
    int64_t _now;
    int _framesIntoSecond = 0;
    std::vector<std::string> _logLines;
    RecordingAudioBackend* _audio = nullptr;
    std::unique_ptr<SoftwareCanvas> _canvas;
    std::unique_ptr<SoftwareCanvas> _referenceCanvas;
};

}  // namespace engine
