/*
 * Holds the running scene and advances timers and actions one frame at a time. A front end asks
 * how long it may wait, then calls the main loop with the elapsed time; a new scene or view
 * requests a drawing by itself. Both are reference counted, and the new one is retained before the
 * old one is released.
 */
#include "engine/runtime/Director.h"

#include <algorithm>
#include <limits>

#include "engine/actions/ActionManager.h"
#include "engine/base/Ref.h"
#include "engine/platform/UserDefault.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/Scheduler.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {
Director* s_director = nullptr;
}

Director::Director() : _scheduler(new Scheduler()), _eventDispatcher(new EventDispatcher()) {}

Director* Director::getInstance() {
    // Never destroyed: nodes may still be released while the process exits.
    if (!s_director) s_director = new Director();
    return s_director;
}

void Director::reset() {
    Director* director = getInstance();
    if (Scene* scene = director->_runningScene) {
        // Cleared first, so that code run by onExit or cleanup no longer finds this scene as the
        // running one.
        director->_runningScene = nullptr;
        if (scene->isRunning()) scene->onExit();
        scene->cleanup();
        scene->release();
    }
    director->_scheduler->unscheduleAll();
    director->_scheduler->getActionManager()->removeAllActions();
    director->_eventDispatcher->removeAllEventListeners();
    director->_animating = true;
    director->_paused = false;
    director->_drawingRequested = true;
    director->_totalFrames = 0;
    AutoreleasePool::getInstance()->clear();
}

void Director::setOpenGLView(View* view) {
    if (view == _view) return;
    if (view) view->retain();
    if (_view) _view->release();
    _view = view;
    requestDrawing();
}

Size Director::getWinSize() const { return _view ? _view->getDesignResolutionSize() : Size::ZERO; }

ActionManager* Director::getActionManager() const { return _scheduler->getActionManager(); }

void Director::runWithScene(Scene* scene) {
    if (!scene || scene == _runningScene) return;
    scene->retain();
    if (Scene* previous = _runningScene) {
        _runningScene = nullptr;
        if (previous->isRunning()) previous->onExit();
        previous->cleanup();
        previous->release();
    }
    _runningScene = scene;
    scene->onEnter();
    scene->onEnterTransitionDidFinish();
    requestDrawing();
}

bool Director::mainLoop(float dt) {
    if (!_animating) {
        // Drained even while stopped, so that autoreleased objects do not pile up.
        AutoreleasePool::getInstance()->clear();
        return false;
    }
    if (!_paused) _scheduler->update(dt);
    // Outside the pause check, so waiting changes are written while paused as well.
    UserDefault::writeWaitingChangesOfInstance();
    ++_totalFrames;
    AutoreleasePool::getInstance()->clear();
    return true;
}

double Director::getTimeToNextFrame() const {
    constexpr double never = std::numeric_limits<double>::infinity();
    if (!_animating) return never;
    // Tested before the pause, because a paused scene must still show a changed picture.
    if (_drawingRequested) return _animationInterval;
    if (_paused) return never;
    if (getActionManager()->needsFrames()) return _animationInterval;
    // The interval is the lower limit: at 1/60 s, a timer due in 0.005 s gives about 0.0167 s, and
    // one due in 2 s gives 2 s.
    return std::max(_animationInterval, _scheduler->secondsToNextTimer());
}

}  // namespace engine
