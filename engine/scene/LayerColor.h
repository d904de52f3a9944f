#pragma once
#include "engine/scene/Layer.h"

namespace engine {

// A layer filled with one colour. Its opacity starts as the colour's alpha.
class LayerColor : public Layer {
public:
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    bool init() override;
    bool initWithColor(const Color4B& color, float width, float height);
};

}  // namespace engine
