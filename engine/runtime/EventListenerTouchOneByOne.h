#pragma once
#include <functional>

#include "engine/runtime/EventListener.h"
#include "engine/runtime/Touch.h"

namespace engine {

// Gets touches one at a time. A touch whose began handler returns true is claimed: the
// listener gets its moves and its end. A claiming listener that swallows keeps the touch
// from every listener behind it.
class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();
    std::function<bool(Touch*)> onTouchBegan;
    std::function<void(Touch*)> onTouchMoved;
    std::function<void(Touch*)> onTouchEnded;
    std::function<void(Touch*)> onTouchCancelled;
    void setSwallowTouches(bool swallow) { _swallow = swallow; }
    bool isSwallowTouches() const { return _swallow; }

private:
    EventListenerTouchOneByOne() = default;
    bool _swallow = false;
};

}  // namespace engine
