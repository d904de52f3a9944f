#pragma once
#include <string>

namespace engine {

class Node;

// Writes a scene graph as JSON, one object per node in draw order:
// {"type", "tag", "z", "visible", "opacity", "box": [x, y, w, h] (world, design points),
//  "text" (labels), "frame" (sprites), "enabled" (menu items), "children"}.
class SceneJson {
public:
    // "null" when there is no node.
    static std::string dump(Node* root);
};

}  // namespace engine
