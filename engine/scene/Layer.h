#pragma once
#include "engine/scene/Node.h"

namespace engine {

// A full-window node: content size = window size, anchor (0.5, 0.5) as the pivot of
// scale and rotation, position naming its lower-left corner.
class Layer : public Node {
public:
    static Layer* create();
    bool init() override;
};

}  // namespace engine
