/*
 * Builds an autoreleased animation that holds a reference to each frame it lists, released in the
 * destructor; null frames are dropped, so the result can have fewer frames than were passed.
 */
#include "engine/scene/Animation.h"

namespace engine {

Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned loops) {
    auto* animation = new Animation();
    for (SpriteFrame* frame : frames) {
        if (!frame) continue;
        frame->retain();
        animation->_frames.push_back(frame);
    }
    animation->_delayPerUnit = delayPerUnit;
    animation->_loops = loops;
    animation->autorelease();
    return animation;
}

Animation::~Animation() {
    for (SpriteFrame* frame : _frames) frame->release();
}

}  // namespace engine
