#pragma once
#include "engine/base/Types.h"
#include "engine/runtime/View.h"

namespace engine {

class Scene;
class Scheduler;
class ActionManager;
class EventDispatcher;

// The one director: the view and window size, the running scene and the frame loop.
class Director {
public:
    static Director* getInstance();
    // Drops the scene, timers, actions and listeners (tests start afresh with this).
    static void reset();

    View* getOpenGLView() const { return _view; }
    void setOpenGLView(View* view);
    // The window size in design points.
    Size getWinSize() const;
    Size getVisibleSize() const { return getWinSize(); }
    void setContentScaleFactor(float scale) {
        _contentScaleFactor = scale;
        requestDrawing();
    }
    float getContentScaleFactor() const { return _contentScaleFactor; }
    void setAnimationInterval(double seconds) { _animationInterval = seconds; }
    double getAnimationInterval() const { return _animationInterval; }
    void setDisplayStats(bool show) { _displayStats = show; }
    // Colour of the letterbox bars around the view's viewport.
    void setLetterboxColor(const Color3B& color) { _letterboxColor = color; }
    const Color3B& getLetterboxColor() const { return _letterboxColor; }
    bool isDisplayStats() const { return _displayStats; }

    void runWithScene(Scene* scene);
    Scene* getRunningScene() const { return _runningScene; }

    // While stopped, mainLoop draws nothing and runs no timers or actions.
    void stopAnimation() { _animating = false; }
    void startAnimation() { _animating = true; }
    bool isAnimating() const { return _animating; }
    // While paused, timers and actions wait (touches are still delivered).
    void pause() { _paused = true; }
    void resume() { _paused = false; }
    bool isPaused() const { return _paused; }

    // One frame: timers and actions advance by dt, then the autorelease pool drains.
    // Returns false when the frame was skipped because the animation is stopped.
    bool mainLoop(float dt);
    unsigned getTotalFrames() const { return _totalFrames; }

    // Frames are drawn only when the picture changed. Nodes on screen ask for a drawing when
    // what they show changes, and so does a front end whose window was exposed or resized; a
    // front end draws when needsDrawing() and then calls didDraw().
    void requestDrawing() { _drawingRequested = true; }
    bool needsDrawing() const { return _drawingRequested; }
    void didDraw() { _drawingRequested = false; }
    // Seconds after the last mainLoop at which the next one is due: the animation interval
    // while a drawing waits or an action must be stepped frame by frame, else the time left
    // to the next timer; infinity when only input can change anything. A front end may sleep
    // until then (see FramePacer).
    double getTimeToNextFrame() const;

    Scheduler* getScheduler() const { return _scheduler; }
    ActionManager* getActionManager() const;
    EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }

private:
    Director();
    View* _view = nullptr;
    Scene* _runningScene = nullptr;
    Scheduler* _scheduler;
    EventDispatcher* _eventDispatcher;
    float _contentScaleFactor = 1;
    double _animationInterval = 1.0 / 60;
    bool _displayStats = false;
    Color3B _letterboxColor = Color3B::BLACK;
    bool _animating = true;
    bool _paused = false;
    bool _drawingRequested = true;
    unsigned _totalFrames = 0;
};

}  // namespace engine
