/*
 * Shows one sprite frame and keeps a reference to it for as long as it is shown. The creation
 * paths end in setSpriteFrame(SpriteFrame*), which swaps the reference, resizes the node and
 * reports the change through pictureChanged(). Names are first resolved by frameNamed(), which
 * supplies a placeholder for unknown ones.
 */
#include "engine/scene/Sprite.h"

#include "engine/platform/Log.h"
#include "engine/runtime/Director.h"
#include "engine/scene/SpriteFrameCache.h"

namespace engine {

namespace {
constexpr float kPlaceholderSizeInPoints = 32;

SpriteFrame* frameNamed(const std::string& name) {
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    // Asking first avoids the cache's own log line for an unknown name.
    if (cache->hasSpriteFrame(name)) return cache->getSpriteFrameByName(name);
    log("Sprite: missing sprite frame '%s'", name.c_str());
    // At a content scale of 2 this is 64 pixels, which the frame turns back into 32 points. The
    // empty texture path marks it as a placeholder, and it is not added to the cache.
    float pixels = kPlaceholderSizeInPoints * Director::getInstance()->getContentScaleFactor();
    return SpriteFrame::create(name, "", Rect(0, 0, pixels, pixels), false, Vec2::ZERO, Size(pixels, pixels));
}
}  // namespace

Sprite::Sprite() { _anchorPoint = Vec2::ANCHOR_MIDDLE; }

Sprite::~Sprite() {
    if (_frame) _frame->release();
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& frameName) {
    auto* sprite = new Sprite();
    if (sprite->initWithSpriteFrameName(frameName)) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    auto* sprite = new Sprite();
    if (sprite->initWithSpriteFrame(frame)) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

bool Sprite::initWithSpriteFrameName(const std::string& frameName) {
    return initWithSpriteFrame(frameNamed(frameName));
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame || !Node::init()) return false;
    setSpriteFrame(frame);
    return true;
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    // A null frame keeps the current picture.
    if (!frame || frame == _frame) return;
    frame->retain();
    if (_frame) _frame->release();
    _frame = frame;
    setContentSize(frame->getOriginalSize());
    pictureChanged();
}

void Sprite::setFlippedX(bool flipped) {
    if (flipped == _flippedX) return;
    _flippedX = flipped;
    pictureChanged();
}

void Sprite::setFlippedY(bool flipped) {
    if (flipped == _flippedY) return;
    _flippedY = flipped;
    pictureChanged();
}

// Unlike a null frame, an unknown name does replace the picture, with a placeholder.
void Sprite::setSpriteFrame(const std::string& frameName) { setSpriteFrame(frameNamed(frameName)); }

std::string Sprite::getSpriteFrameName() const { return _frame ? _frame->getName() : std::string(); }

}  // namespace engine
