#include "engine/runtime/View.h"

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

void View::applyPolicy() {
    if (_frameSize.width <= 0 || _frameSize.height <= 0 || _requestedDesignSize.width <= 0) {
        _designSize = _requestedDesignSize;
        return;
    }
    switch (_policy) {
        case ResolutionPolicy::FIXED_WIDTH:
            _designSize = Size(_requestedDesignSize.width,
                               _frameSize.height * _requestedDesignSize.width / _frameSize.width);
            break;
    }
}

float View::getScale() const {
    if (_designSize.width <= 0) return 1;
    return _frameSize.width / _designSize.width;
}

Vec2 View::frameToDesign(const Vec2& pixel) const {
    float scale = getScale();
    if (scale <= 0) scale = 1;
    return Vec2(pixel.x / scale, _designSize.height - pixel.y / scale);
}

}  // namespace engine
