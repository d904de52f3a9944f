#pragma once
#include <functional>
#include <vector>

#include "engine/runtime/EventListener.h"
#include "engine/runtime/Touch.h"

namespace engine {

// Gets the touches of each event together, after the one-by-one listeners, without those
// that a one-by-one listener swallowed.
class EventListenerTouchAllAtOnce : public EventListener {
public:
    static EventListenerTouchAllAtOnce* create();
    std::function<void(const std::vector<Touch*>&)> onTouchesBegan;
    std::function<void(const std::vector<Touch*>&)> onTouchesMoved;
    std::function<void(const std::vector<Touch*>&)> onTouchesEnded;
    std::function<void(const std::vector<Touch*>&)> onTouchesCancelled;

private:
    EventListenerTouchAllAtOnce() = default;
};

}  // namespace engine
