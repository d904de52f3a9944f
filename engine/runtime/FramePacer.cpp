/*
 * Turns the director's wait into due times counted from the last frame, and runs each frame with a
 * capped step.
 */
#include "engine/runtime/FramePacer.h"

#include <algorithm>

#include "engine/runtime/Director.h"

namespace engine {

double FramePacer::timeToNextFrame(double now) const {
    double time = Director::getInstance()->getTimeToNextFrame();
    return now - _lastInput >= CALM_AFTER_SECONDS ? std::max(time, CALM_INTERVAL) : time;
}

double FramePacer::secondsToWait(double now) const { return std::max(0.0, _lastFrame + timeToNextFrame(now) - now); }

bool FramePacer::runDueFrame(double now) {
    if (secondsToWait(now) > 0) return false;
    runFrame(now);
    return true;
}

bool FramePacer::catchUp(double now) {
    _lastInput = now;
    if (now - _lastFrame < Director::getInstance()->getAnimationInterval()) return false;
    runFrame(now);
    return true;
}

void FramePacer::runFrame(double now) {
    Director* director = Director::getInstance();
    // With a planned wait of 1/60 s, a 2 s stall advances the game by only about 0.267 s; an
    // infinite wait leaves the step uncapped.
    double dt = std::min(now - _lastFrame, timeToNextFrame(now) + MAX_STALL_SECONDS);
    _lastFrame = now;
    director->mainLoop(static_cast<float>(dt));
}

}  // namespace engine
