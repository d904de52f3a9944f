#pragma once
#include <functional>

#include "engine/runtime/EventListener.h"
#include "engine/runtime/KeyCode.h"

namespace engine {

// Hears key presses while its node is running and visible, front-most node first, as
// touches are heard. A handler that returns true has used the key: no listener behind it
// hears that press. `repeat` is set for the presses a held key repeats.
class EventListenerKeyboard : public EventListener {
public:
    static EventListenerKeyboard* create();
    std::function<bool(KeyCode key, bool repeat)> onKeyPressed;

private:
    EventListenerKeyboard() = default;
};

}  // namespace engine
