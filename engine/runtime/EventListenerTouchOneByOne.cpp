/*
 * Creates listeners with no handlers set, handing the creation reference to the autorelease pool.
 */
#include "engine/runtime/EventListenerTouchOneByOne.h"

namespace engine {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* listener = new EventListenerTouchOneByOne();
    listener->autorelease();
    return listener;
}

}  // namespace engine
