#pragma once
#include <string>

#include "engine/scene/Node.h"
#include "engine/scene/SpriteFrame.h"

namespace engine {

// A picture from a sprite frame, centred on its position (anchor 0.5, 0.5).
// Content size is the frame's original size in points. Colour tints the picture.
class Sprite : public Node {
public:
    // A missing frame logs one line naming it and yields a sprite showing a placeholder.
    static Sprite* createWithSpriteFrameName(const std::string& frameName);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    ~Sprite() override;
    virtual bool initWithSpriteFrameName(const std::string& frameName);
    virtual bool initWithSpriteFrame(SpriteFrame* frame);

    void setSpriteFrame(SpriteFrame* frame);
    void setSpriteFrame(const std::string& frameName);
    SpriteFrame* getSpriteFrame() const { return _frame; }
    // Name of the frame shown ("main_box_1.png"); the requested name for a placeholder.
    std::string getSpriteFrameName() const;

    void setFlippedX(bool flipped);
    bool isFlippedX() const { return _flippedX; }
    void setFlippedY(bool flipped);
    bool isFlippedY() const { return _flippedY; }

protected:
    Sprite();
    SpriteFrame* _frame = nullptr;
    bool _flippedX = false;
    bool _flippedY = false;
};

}  // namespace engine
