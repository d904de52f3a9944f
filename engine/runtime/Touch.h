#pragma once
#include "engine/base/Types.h"

namespace engine {

// One finger, in design points (origin bottom left, y up).
struct Touch {
    int id = 0;
    Vec2 location;
    Vec2 previousLocation;
    Vec2 startLocation;
    Vec2 getLocation() const { return location; }
    Vec2 getDelta() const { return location - previousLocation; }
};

}  // namespace engine
