/*
 * Builds, combines and inverts 2D affine transforms, and maps rectangles to their bounding boxes.
 * The factories start from the identity and change only the fields they need; concat() then chains
 * the results, with the right-hand transform acting first.
 */
#include "engine/base/AffineTransform.h"

#include <algorithm>
#include <cmath>

namespace engine {

const AffineTransform AffineTransform::IDENTITY{};

// Rotation or a negative scale can make any corner the extreme one, so all four are transformed
// before taking the minimum and maximum.
Rect AffineTransform::apply(const Rect& r) const {
    Vec2 p0 = apply(Vec2(r.getMinX(), r.getMinY()));
    Vec2 p1 = apply(Vec2(r.getMaxX(), r.getMinY()));
    Vec2 p2 = apply(Vec2(r.getMinX(), r.getMaxY()));
    Vec2 p3 = apply(Vec2(r.getMaxX(), r.getMaxY()));
    float minX = std::min({p0.x, p1.x, p2.x, p3.x});
    float maxX = std::max({p0.x, p1.x, p2.x, p3.x});
    float minY = std::min({p0.y, p1.y, p2.y, p3.y});
    float maxY = std::max({p0.y, p1.y, p2.y, p3.y});
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

// Order matters: scaling(2, 2).concat(translation(3, 0)) has tx = 2 * 3 = 6 and sends (1, 0) to
// (8, 0), translating first and scaling after.
AffineTransform AffineTransform::concat(const AffineTransform& o) const {
    AffineTransform r;
    r.a = a * o.a + c * o.b;
    r.b = b * o.a + d * o.b;
    r.c = a * o.c + c * o.d;
    r.d = b * o.c + d * o.d;
    r.tx = a * o.tx + c * o.ty + tx;
    r.ty = b * o.tx + d * o.ty + ty;
    return r;
}

AffineTransform AffineTransform::inverted() const {
    float det = a * d - b * c;
    // A zero determinant, as from a scale of 0 on one axis, has no inverse; the caller gets the
    // identity with no other signal.
    if (det == 0) return IDENTITY;
    float inv = 1.0f / det;
    AffineTransform r;
    r.a = d * inv;
    r.b = -b * inv;
    r.c = -c * inv;
    r.d = a * inv;
    // The offset is the negated translation passed through the inverted linear part.
    r.tx = (c * ty - d * tx) * inv;
    r.ty = (b * tx - a * ty) * inv;
    return r;
}

AffineTransform AffineTransform::translation(float x, float y) {
    AffineTransform t;
    t.tx = x;
    t.ty = y;
    return t;
}

AffineTransform AffineTransform::scaling(float sx, float sy) {
    AffineTransform t;
    t.a = sx;
    t.d = sy;
    return t;
}

namespace {
void sinCosDegrees(float degrees, float& s, float& c);
}

AffineTransform AffineTransform::rotationClockwise(float degrees) {
    float s, c;
    sinCosDegrees(degrees, s, c);
    // Clockwise with y up: (1, 0) turns to (cos, -sin).
    AffineTransform t;
    t.a = c;
    t.b = -s;
    t.c = s;
    t.d = c;
    return t;
}

namespace {
// Sine and cosine of an angle in degrees, exact for multiples of 90 degrees so that
// quarter turns give exact boxes.
void sinCosDegrees(float degrees, float& s, float& c) {
    // fmod keeps the sign, so -90 stays -90 here and becomes 270 below, which matches an exact
    // case.
    double normalized = std::fmod(static_cast<double>(degrees), 360.0);
    if (normalized < 0) normalized += 360.0;
    if (normalized == 0) {
        s = 0, c = 1;
    } else if (normalized == 90) {
        s = 1, c = 0;
    } else if (normalized == 180) {
        s = 0, c = -1;
    } else if (normalized == 270) {
        s = -1, c = 0;
    } else {
        double radians = normalized * M_PI / 180.0;
        s = static_cast<float>(std::sin(radians));
        c = static_cast<float>(std::cos(radians));
    }
}
}  // namespace

}  // namespace engine
