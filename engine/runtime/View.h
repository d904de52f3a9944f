#pragma once
#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

enum class ResolutionPolicy {
    // The design width fills the frame width; the design height follows the frame's aspect ratio.
    FIXED_WIDTH,
};

struct ContextAttributes {
    int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8;
};

// The drawing surface: its frame size in pixels and the design resolution mapped onto it.
// The front end creates it (or the application does, through create()). The frame is drawn
// into a viewport of the output, by default the frame itself; a window resized to another
// shape keeps the frame's shape, scaled into the largest centred viewport that fits, with
// letterbox bars around it.
class View : public Ref {
public:
    static View* create(const std::string& title, const Size& frameSizeInPixels);
    // The frame for a game laid out in portrait on an output of that many pixels: the output
    // itself, or for a landscape output a portrait frame of its height, of the design's shape.
    static Size portraitFrame(const Size& outputPixels);
    static void setContextAttributes(const ContextAttributes& attributes);
    static ContextAttributes getContextAttributes();

    const std::string& getTitle() const { return _title; }
    const Size& getFrameSize() const { return _frameSize; }
    void setFrameSize(const Size& sizeInPixels);
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    // The window size in design points after the policy (320 x 568 for a 640 x 1136 frame).
    Size getDesignResolutionSize() const { return _designSize; }
    // Output pixels per design point.
    float getScale() const;
    // A point in output pixels (origin top left, y down) to design points (origin bottom left, y up).
    Vec2 frameToDesign(const Vec2& pixel) const;

    // Fits the frame's shape, centred, into an output of that many pixels.
    void fitViewportInto(const Size& outputPixels);
    // Where the frame is drawn, in output pixels (origin top left, y down).
    Rect getViewport() const;

private:
    View() = default;
    void applyPolicy();
    std::string _title;
    Size _frameSize;
    Size _requestedDesignSize;
    Size _designSize;
    Rect _viewport;  // empty: the frame itself
    ResolutionPolicy _policy = ResolutionPolicy::FIXED_WIDTH;
};

}  // namespace engine
