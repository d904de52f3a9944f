/*
 * Turns SDL events into calls on the director's event dispatcher and on scroll views. handle()
 * picks the branch; mouse and finger positions pass through toDesign() and then touch(), which
 * updates _touchesDown before it dispatches. That map gates what follows: a move or release whose
 * press was not recorded is dropped, and the wheel does nothing while the mouse is down.
 */
#include "engine/sdl/SdlInput.h"

#include "engine/runtime/Director.h"
#include "engine/runtime/View.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ScrollView.h"
#include "engine/sdl/SdlKeyboard.h"

namespace engine {

namespace {

constexpr int MOUSE_TOUCH_ID = 0;

using Phase = EventDispatcher::Phase;

EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }

// Finger ids are 64-bit; touches are numbered from 1, the mouse is 0.
int touchIdOf(SDL_FingerID finger) { return static_cast<int>(finger % 1000000) + 1; }

}  // namespace

bool SdlInput::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
            // SDL also makes mouse events out of finger events, marked SDL_TOUCH_MOUSEID; without
            // this test one finger would begin both its own touch and touch 0.
            if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID)
                touch(Phase::BEGAN, MOUSE_TOUCH_ID, toDesign(event.button.x, event.button.y));
            return true;
        case SDL_MOUSEMOTION:
            if (isDown(MOUSE_TOUCH_ID)) touch(Phase::MOVED, MOUSE_TOUCH_ID, toDesign(event.motion.x, event.motion.y));
            return true;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT && isDown(MOUSE_TOUCH_ID))
                touch(Phase::ENDED, MOUSE_TOUCH_ID, toDesign(event.button.x, event.button.y));
            return true;
        case SDL_MOUSEWHEEL:
            scrollWheel(event.wheel);
            return true;
        case SDL_KEYDOWN:
            // A shortcut press still counts as handled, and a key without an engine counterpart is
            // dispatched as KeyCode::NONE.
            if (!SdlKeyboard::isShortcut(event.key.keysym.mod))
                dispatcher()->dispatchKey(SdlKeyboard::toKeyCode(event.key.keysym.sym), event.key.repeat != 0);
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            finger(event.tfinger, event.type);
            return true;
        default:
            return false;
    }
}

void SdlInput::finger(const SDL_TouchFingerEvent& finger, Uint32 type) {
    int id = touchIdOf(finger.fingerId);
    if (type != SDL_FINGERDOWN && !isDown(id)) return;
    Phase phase = type == SDL_FINGERDOWN ? Phase::BEGAN : type == SDL_FINGERUP ? Phase::ENDED : Phase::MOVED;
    int width = 0, height = 0;
    SDL_GetWindowSize(_window, &width, &height);
    // SDL gives finger positions as fractions of the window, while toDesign() takes window units:
    // x 0.5 in a window 800 wide becomes 400.
    touch(phase, id, toDesign(finger.x * width, finger.y * height));
}

Vec2 SdlInput::toDesign(float windowX, float windowY) const {
    int width = 0, height = 0, pixelWidth = 0, pixelHeight = 0;
    SDL_GetWindowSize(_window, &width, &height);
    SDL_GetRendererOutputSize(_renderer, &pixelWidth, &pixelHeight);
    // On a high-density display the renderer has more pixels than the window has units: 1600 over
    // 800 gives 2, so x 100 becomes 200. A window of zero size falls back to 1 instead of dividing
    // by zero.
    float scaleX = width > 0 ? static_cast<float>(pixelWidth) / width : 1;
    float scaleY = height > 0 ? static_cast<float>(pixelHeight) / height : 1;
    return Director::getInstance()->getOpenGLView()->frameToDesign(Vec2(windowX * scaleX, windowY * scaleY));
}

void SdlInput::touch(Phase phase, int id, const Vec2& point) {
    if (phase == Phase::BEGAN || phase == Phase::MOVED)
        _touchesDown[id] = point;
    else
        _touchesDown.erase(id);
    dispatcher()->dispatchTouch(phase, id, point);
}

void SdlInput::scrollWheel(const SDL_MouseWheelEvent& wheel) {
    if (isDown(MOUSE_TOUCH_ID)) return;  // a drag in progress owns the scroll view
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    ScrollView* view = ScrollView::findAt(Director::getInstance()->getRunningScene(),
                                          toDesign(static_cast<float>(x), static_cast<float>(y)));
    // A flipped wheel reports the opposite sign, so it is negated to give one sense of direction;
    // preciseY keeps fractions of a step.
    const float steps = wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -wheel.preciseY : wheel.preciseY;
    if (view) view->scrollByWheel(steps);
}

void SdlInput::cancelTouches() {
    std::map<int, Vec2> down;
    // The map is emptied before anything is dispatched, so a handler that changes _touchesDown
    // cannot disturb the loop.
    down.swap(_touchesDown);
    for (const auto& [id, point] : down) dispatcher()->dispatchTouch(Phase::CANCELLED, id, point);
}

}  // namespace engine
