#pragma once
#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

// A named picture inside a sheet texture. Rectangles and sizes are in texture pixels.
// When rotated, the picture is stored turned 90 degrees clockwise in the texture and
// occupies rect.size with width and height swapped.
class SpriteFrame : public Ref {
public:
    // `pixelsPerPoint`: the texture pixels that make one point of the picture; 0 for the
    // director's content scale factor.
    static SpriteFrame* create(const std::string& name, const std::string& texturePath, const Rect& rectInPixels,
                               bool rotated, const Vec2& offsetInPixels, const Size& originalSizeInPixels,
                               float pixelsPerPoint = 0);

    const std::string& getName() const { return _name; }
    // Full path of the texture image file.
    const std::string& getTexturePath() const { return _texturePath; }
    const Rect& getRectInPixels() const { return _rect; }
    bool isRotated() const { return _rotated; }
    const Vec2& getOffsetInPixels() const { return _offset; }
    const Size& getOriginalSizeInPixels() const { return _originalSize; }
    // The untrimmed picture size in points (pixels / getPixelsPerPoint()).
    Size getOriginalSize() const;
    // Texture pixels per point: the sheet's own density, else the director's content scale factor.
    float getPixelsPerPoint() const;
    // A frame made for a missing picture: drawn as a visible placeholder.
    bool isPlaceholder() const { return _texturePath.empty(); }

private:
    SpriteFrame() = default;
    std::string _name;
    std::string _texturePath;
    Rect _rect;
    bool _rotated = false;
    Vec2 _offset;
    Size _originalSize;
    float _pixelsPerPoint = 0;
};

}  // namespace engine
