#pragma once
#include "engine/base/Types.h"

namespace engine {

// x' = a*x + c*y + tx, y' = b*x + d*y + ty
struct AffineTransform {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    Vec2 apply(const Vec2& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // Axis-aligned box around the transformed rectangle.
    Rect apply(const Rect& r) const;
    // this applied after other: result(p) = this(other(p)).
    AffineTransform concat(const AffineTransform& other) const;
    AffineTransform inverted() const;

    static AffineTransform translation(float x, float y);
    static AffineTransform scaling(float sx, float sy);
    // Rotation by degrees, clockwise on screen (y axis up).
    static AffineTransform rotationClockwise(float degrees);
    static const AffineTransform IDENTITY;
};

}  // namespace engine
