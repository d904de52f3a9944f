#pragma once
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/scene/SpriteFrame.h"

namespace engine {

// Frames of sprite sheets by name. A sheet is a property list:
//   frames:   { "<name>.png": { frame "{{x,y},{w,h}}", offset "{x,y}", rotated bool, sourceSize "{w,h}" } }
//   metadata: { textureFileName "<sheet>.png", size "{w,h}", pixelsPerPoint n (optional) }
// (frame gives the picture's placement and unrotated size in texture pixels; pixelsPerPoint, the
// sheet's density, defaults to the director's content scale factor).
class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();
    // Loads every frame of the sheet (found through the search paths). Returns false and
    // logs when the sheet or its texture is missing or malformed.
    bool addSpriteFramesWithFile(const std::string& plistName);
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // nullptr (and one log line naming the frame) when the frame is unknown.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    bool hasSpriteFrame(const std::string& name) const;
    void removeAllSpriteFrames();
    size_t size() const { return _frames.size(); }
    std::vector<std::string> getSpriteFrameNames() const;

private:
    std::unordered_map<std::string, SpriteFrame*> _frames;
};

}  // namespace engine
