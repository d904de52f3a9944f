/*
 * Builds sprite frames and converts their untrimmed size from texture pixels to points. The frame
 * is autoreleased, so whoever keeps it must retain it.
 */
#include "engine/scene/SpriteFrame.h"

#include "engine/runtime/Director.h"

namespace engine {

SpriteFrame* SpriteFrame::create(const std::string& name, const std::string& texturePath, const Rect& rectInPixels,
                                 bool rotated, const Vec2& offsetInPixels, const Size& originalSizeInPixels,
                                 float pixelsPerPoint) {
    auto* frame = new SpriteFrame();
    frame->_name = name;
    frame->_texturePath = texturePath;
    frame->_rect = rectInPixels;
    frame->_rotated = rotated;
    frame->_offset = offsetInPixels;
    frame->_originalSize = originalSizeInPixels;
    frame->_pixelsPerPoint = pixelsPerPoint;
    frame->autorelease();
    return frame;
}

// A 100 x 60 pixel picture at 2 pixels per point measures 50 x 30 points.
Size SpriteFrame::getOriginalSize() const {
    const float scale = getPixelsPerPoint();
    return Size(_originalSize.width / scale, _originalSize.height / scale);
}

// The director is asked on each call, so a frame without its own density follows later scale
// changes. The result is above zero, which keeps the division in getOriginalSize valid.
float SpriteFrame::getPixelsPerPoint() const {
    if (_pixelsPerPoint > 0) return _pixelsPerPoint;
    const float scale = Director::getInstance()->getContentScaleFactor();
    return scale > 0 ? scale : 1;
}

}  // namespace engine
