/*
 * Maps a frame in pixels to design points and places that frame in the output. Changing the frame
 * size or the requested design size works out the design size again through applyPolicy. The
 * viewport changes only in fitViewportInto, so call that again after a new frame size; getScale
 * and frameToDesign both build on the viewport.
 */
#include "engine/runtime/View.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
ContextAttributes s_contextAttributes;
}

View* View::create(const std::string& title, const Size& frameSizeInPixels) {
    auto* view = new View();
    view->_title = title;
    view->_frameSize = frameSizeInPixels;
    view->_requestedDesignSize = frameSizeInPixels;
    view->_designSize = frameSizeInPixels;
    view->autorelease();
    return view;
}

void View::setContextAttributes(const ContextAttributes& attributes) { s_contextAttributes = attributes; }
ContextAttributes View::getContextAttributes() { return s_contextAttributes; }

void View::setFrameSize(const Size& sizeInPixels) {
    _frameSize = sizeInPixels;
    applyPolicy();
}

void View::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    _requestedDesignSize = Size(width, height);
    _policy = policy;
    applyPolicy();
}

// A 640 x 1136 frame with a requested width of 320 gives a height of 1136 * 320 / 640 = 568; the
// requested height counts only while a size is not positive.
void View::applyPolicy() {
    if (_frameSize.width <= 0 || _frameSize.height <= 0 || _requestedDesignSize.width <= 0) {
        _designSize = _requestedDesignSize;
        return;
    }
    switch (_policy) {
        case ResolutionPolicy::FIXED_WIDTH:
            _designSize =
                Size(_requestedDesignSize.width, _frameSize.height * _requestedDesignSize.width / _frameSize.width);
            break;
    }
}

float View::getScale() const {
    if (_designSize.width <= 0) return 1;
    return getViewport().size.width / _designSize.width;
}

Size View::portraitFrame(const Size& outputPixels) {
    constexpr float DESIGN_WIDTH = 320, DESIGN_HEIGHT = 568;
    if (outputPixels.width <= outputPixels.height) return outputPixels;
    // A 1920 x 1080 output gives a frame of 608 x 1080.
    return Size(std::round(outputPixels.height * DESIGN_WIDTH / DESIGN_HEIGHT), outputPixels.height);
}

Vec2 View::frameToDesign(const Vec2& pixel) const {
    float scale = getScale();
    if (scale <= 0) scale = 1;
    const Rect viewport = getViewport();
    // With a 640 x 1136 viewport at (320, 0) and a 320 x 568 design, pixel (640, 1136) becomes
    // (160, 0).
    return Vec2((pixel.x - viewport.origin.x) / scale, _designSize.height - (pixel.y - viewport.origin.y) / scale);
}

void View::fitViewportInto(const Size& outputPixels) {
    if (_frameSize.width <= 0 || _frameSize.height <= 0 || outputPixels.width <= 0 || outputPixels.height <= 0) {
        _viewport = Rect();
        return;
    }
    // The smaller ratio keeps both sides inside: a 640 x 1136 frame in 1280 x 1136 keeps scale 1
    // and starts at x = 320.
    const float scale = std::min(outputPixels.width / _frameSize.width, outputPixels.height / _frameSize.height);
    const float width = std::round(_frameSize.width * scale), height = std::round(_frameSize.height * scale);
    _viewport = Rect(std::floor((outputPixels.width - width) / 2), std::floor((outputPixels.height - height) / 2),
                     width, height);
}

Rect View::getViewport() const {
    if (_viewport.size.width <= 0 || _viewport.size.height <= 0) return Rect(0, 0, _frameSize.width, _frameSize.height);
    return _viewport;
}

}  // namespace engine
