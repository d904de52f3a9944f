/*
 * Builds layers of one colour, sized to the window unless a size is given; both create overloads
 * and init end in initWithColor.
 */
#include "engine/scene/LayerColor.h"

#include "engine/runtime/Director.h"

namespace engine {

LayerColor* LayerColor::create(const Color4B& color) {
    Size window = Director::getInstance()->getWinSize();
    return create(color, window.width, window.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    auto* layer = new LayerColor();
    if (layer->initWithColor(color, width, height)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool LayerColor::init() {
    Size window = Director::getInstance()->getWinSize();
    // Alpha 0 makes a plainly initialised layer invisible until its opacity is raised.
    return initWithColor(Color4B(0, 0, 0, 0), window.width, window.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    if (!Layer::init()) return false;
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
    // Set after Layer::init, so this size replaces the full-window one.
    setContentSize(Size(width, height));
    return true;
}

}  // namespace engine
