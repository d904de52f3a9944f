#pragma once
#include <string>

#include "engine/scene/Sprite.h"

// One cell of the board: shows the picture of its colour and knows whether it belongs to the
// flooded region. Colour c shows frame number c of the animation "block" ("main_box_0.png" to
// "main_box_5.png"); 0 is an inert cell.
class BlockSprite : public engine::Sprite {
public:
    BlockSprite() = default;
    // A block initialised with the frame and autoreleased; nullptr when that fails.
    static BlockSprite* create(const std::string& frameName);

    bool initWithFrame(const std::string& frameName);
    // Makes sure the picture tables "block" (by colour) and "region" (joined, from the first
    // colour on) exist in the animation cache.
    void initBlock();
    // Adds to the animation cache, under name, the frames prefix + i + ".png" for i from
    // first to last, delay seconds each, one loop; does nothing when name is already there.
    void animationFromPlist(const std::string& prefix, float delay, int count, int first, int last,
                            const std::string& name);

    void setBlockColor(int colour);
    int getBlockColor() const { return _blockColor; }
    // A joined block shows the flat picture of its colour ("main_region_c.png"), which the
    // region's grown blocks join into one area with; an inert cell never looks joined.
    void setJoined(bool joined);
    bool isJoined() const { return _joined; }

    // Drawn at scale and, where that would reach past the area (the board), moved in just far
    // enough to stay inside it.
    void swellWithin(float scale, const engine::Rect& area);
    // Drawn at scale, back where it was before it swelled.
    void settle(float scale);

    virtual bool getIsChecked() const { return _isChecked; }
    virtual void setIsChecked(bool checked) { _isChecked = checked; }

private:
    bool _isChecked = false;
    int _blockColor = 0;
    bool _joined = false;
    bool _swollen = false;
    engine::Vec2 _home;  // the place it swelled from

    void showPicture();
};
