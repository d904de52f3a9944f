/*
 * Resets the director before attaching a new view; FIXED_WIDTH keeps 320 points across, so 1136
 * pixels become 568 points.
 */
#include "tests/engine/support/FreshDirector.h"

#include "engine/runtime/Director.h"
#include "engine/runtime/View.h"

void resetDirectorWithView() {
    engine::Director::reset();
    engine::View* view = engine::View::create("test", engine::Size(640, 1136));
    view->setDesignResolutionSize(320, 480, engine::ResolutionPolicy::FIXED_WIDTH);
    engine::Director::getInstance()->setOpenGLView(view);
}
