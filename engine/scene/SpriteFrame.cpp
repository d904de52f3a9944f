#include "engine/scene/SpriteFrame.h"

#include "engine/runtime/Director.h"

namespace engine {

SpriteFrame* SpriteFrame::create(const std::string& name, const std::string& texturePath, const Rect& rectInPixels,
                                 bool rotated, const Vec2& offsetInPixels, const Size& originalSizeInPixels) {
    auto* frame = new SpriteFrame();
    frame->_name = name;
    frame->_texturePath = texturePath;
    frame->_rect = rectInPixels;
    frame->_rotated = rotated;
    frame->_offset = offsetInPixels;
    frame->_originalSize = originalSizeInPixels;
    frame->autorelease();
    return frame;
}

Size SpriteFrame::getOriginalSize() const {
    float scale = Director::getInstance()->getContentScaleFactor();
    if (scale <= 0) scale = 1;
    return Size(_originalSize.width / scale, _originalSize.height / scale);
}

}  // namespace engine
