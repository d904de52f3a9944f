/*
 * Runs an empty scene on the view, which must be set on the director before launch, and stops and
 * restarts the director's animation as the app leaves and regains the foreground.
 */
#include "desktop/EmptyApp.h"

#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"

bool EmptyApp::applicationDidFinishLaunching() {
    engine::Director* director = engine::Director::getInstance();
    engine::View* view = director->getOpenGLView();
    if (!view) return false;
    director->setContentScaleFactor(2);
    // Half the frame matches the scale factor of 2: a 640 x 1136 frame gives a 320 x 568 design
    // size.
    view->setDesignResolutionSize(view->getFrameSize().width / 2, view->getFrameSize().height / 2,
                                  engine::ResolutionPolicy::FIXED_WIDTH);
    director->runWithScene(engine::Scene::create());
    return true;
}

void EmptyApp::applicationDidEnterBackground() {
    engine::Director::getInstance()->stopAnimation();
}

void EmptyApp::applicationWillEnterForeground() {
    engine::Director::getInstance()->startAnimation();
}
