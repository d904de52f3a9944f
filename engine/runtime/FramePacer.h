#pragma once

namespace engine {

// Runs the director's frames for a front end that sleeps between them (the desktop window,
// the browser page): a frame is due once Director::getTimeToNextFrame() has passed since the
// last one. Times are seconds on a steady clock of the front end's choice. A front end loop:
// wait up to secondsToWait() for input; on input, catchUp() and then handle it; then
// runDueFrame(); draw when a frame ran and the director needsDrawing().
class FramePacer {
public:
    // Longest step the game clock takes beyond the planned wait (after a stall, the game
    // slows down instead of jumping).
    static constexpr double MAX_STALL_SECONDS = 0.25;
    // After this long without input, what moves on its own (the map's endless decorations) is
    // stepped and drawn at CALM_INTERVAL instead of every animation interval.
    static constexpr double CALM_AFTER_SECONDS = 3;
    static constexpr double CALM_INTERVAL = 1.0 / 30;

    explicit FramePacer(double now) : _lastFrame(now), _lastInput(now) {}

    // How long the front end may sleep before the next frame is due: 0 when it is due now,
    // infinity when only input can change anything.
    double secondsToWait(double now) const;
    // Runs a frame when one is due; true when it ran.
    bool runDueFrame(double now);
    // Before input is handled: when at least an animation interval has passed since the last
    // frame, runs a frame first, so that timers and actions reach the present and what the
    // input starts begins now. True when it ran.
    bool catchUp(double now);

private:
    void runFrame(double now);
    // Director::getTimeToNextFrame(), no shorter than CALM_INTERVAL once input has been still.
    double timeToNextFrame(double now) const;
    double _lastFrame;
    double _lastInput;
};

}  // namespace engine
