/*
 * Draws a board cell from two picture tables that all blocks share through the animation cache,
 * one for loose cells and one for joined cells. The first block to be initialised builds the
 * tables; later ones find them there. Colour and joined state are kept apart, and a change to
 * either picks the picture again. Swelling and settling work as a pair around a remembered
 * position, so a block pushed inwards at the board's edge returns to its exact place.
 */
#include "game/board/BlockSprite.h"

#include <algorithm>
#include <vector>

#include "engine/scene/Animation.h"
#include "engine/scene/AnimationCache.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/rules/Colours.h"

namespace {
constexpr const char* kColourTable = "block";
constexpr const char* kFramePrefix = "main_box_";
constexpr const char* kRegionPrefix = "main_region_";
constexpr const char* kRegionTable = "region";

// Frame `index` of the picture table `name`; null when the table or the frame is missing.
engine::SpriteFrame* frameOfTable(const char* name, int index) {
    const engine::Animation* table = engine::AnimationCache::getInstance()->getAnimation(name);
    // A colour outside the table gives null here, which sends showPicture to the frame's name
    // instead.
    if (!table || index < 0 || index >= static_cast<int>(table->getFrames().size())) return nullptr;
    return table->getFrames()[index];
}
}  // namespace

BlockSprite* BlockSprite::create(const std::string& frameName) {
    auto* block = new BlockSprite();
    if (!block->initWithFrame(frameName)) {
        // Not yet autoreleased at this point, so a block that failed is deleted directly.
        delete block;
        return nullptr;
    }
    block->autorelease();
    return block;
}

bool BlockSprite::initWithFrame(const std::string& frameName) {
    if (!initWithSpriteFrameName(frameName)) return false;
    initBlock();
    _isChecked = false;
    // This does not redraw: the block keeps the picture of frameName until a setter changes it.
    _blockColor = 0;
    _joined = false;
    return true;
}

void BlockSprite::initBlock() {
    animationFromPlist(kFramePrefix, 0.1f, Colours::kCodeCount, Colours::kInert, Colours::kLast, kColourTable);
    // This table starts at the first colour, not at the inert cell, so its index is the colour
    // less kFirst: colour 3 is at index 2 here but at 3 in "block".
    animationFromPlist(kRegionPrefix, 0.1f, Colours::kCount, Colours::kFirst, Colours::kLast, kRegionTable);
}

void BlockSprite::animationFromPlist(const std::string& prefix, float delay, int /*count*/, int first, int last,
                                     const std::string& name) {
    auto* cache = engine::AnimationCache::getInstance();
    if (cache->getAnimation(name)) return;
    std::vector<engine::SpriteFrame*> frames;
    for (int i = first; i <= last; ++i) {
        engine::SpriteFrame* frame =
            engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(prefix + std::to_string(i) + ".png");
        // A table with a gap would shift the later indices, so none is stored and the next block
        // tries again.
        if (!frame) return;  // the cache has logged the missing frame; blocks fall back to frame names
        frames.push_back(frame);
    }
    cache->addAnimation(engine::Animation::createWithSpriteFrames(frames, delay, 1), name);
}

void BlockSprite::setBlockColor(int colour) {
    _blockColor = colour;
    showPicture();
}

void BlockSprite::setJoined(bool joined) {
    if (_joined == joined) return;
    _joined = joined;
    showPicture();
}

void BlockSprite::swellWithin(float scale, const engine::Rect& area) {
    // Taken only on the first swell; a second one before settle would otherwise record the shifted
    // position as home.
    if (!_swollen) _home = getPosition();
    _swollen = true;
    setScale(scale);
    const engine::Size half(getContentSize().width * scale / 2, getContentSize().height * scale / 2);
    // A block larger than the area gives low > high, which std::clamp does not allow, so it stays
    // put. With an area from 0 to 320 and a swollen width of 100, a centre at 40 moves to 50.
    const auto inside = [](float at, float low, float high) { return low <= high ? std::clamp(at, low, high) : at; };
    setPosition(inside(_home.x, area.getMinX() + half.width, area.getMaxX() - half.width),
                inside(_home.y, area.getMinY() + half.height, area.getMaxY() - half.height));
}

void BlockSprite::settle(float scale) {
    setScale(scale);
    // Without a swell before it, _home holds no position of this block, so only the scale is set.
    if (!_swollen) return;
    _swollen = false;
    setPosition(_home);
}

// Pictures come from the tables made once; a missing table falls back to the frame's name.
void BlockSprite::showPicture() {
    const int colour = _blockColor;
    const bool joined = _joined && colour > 0;
    engine::SpriteFrame* frame =
        joined ? frameOfTable(kRegionTable, colour - Colours::kFirst) : frameOfTable(kColourTable, colour);
    if (frame)
        setSpriteFrame(frame);
    else
        setSpriteFrame((joined ? kRegionPrefix : kFramePrefix) + std::to_string(colour) + ".png");
}
