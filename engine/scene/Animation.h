/*
 * Holds a list of sprite frames with one delay and a loop count, all set at creation; it stores
 * the data and does not play it.
 */
#pragma once
#include <vector>

#include "engine/base/Ref.h"
#include "engine/scene/SpriteFrame.h"

namespace engine {

// Frames played with a fixed delay per frame.
class Animation : public Ref {
public:
    static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned loops = 1);
    ~Animation() override;
    const std::vector<SpriteFrame*>& getFrames() const { return _frames; }
    float getDelayPerUnit() const { return _delayPerUnit; }
    unsigned getLoops() const { return _loops; }

private:
    Animation() = default;
    // Each entry holds one reference, so a frame listed twice is retained twice.
    std::vector<SpriteFrame*> _frames;
    float _delayPerUnit = 0;
    unsigned _loops = 1;
};

}  // namespace engine
