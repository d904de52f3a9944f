#include "game/board/BoardLayout.h"

#include <algorithm>

#include "engine/platform/Log.h"

namespace {
// Below this the window is too small to show a board; the board is drawn at this scale anyway.
constexpr float kSmallestScale = 0.1f;
}  // namespace

BoardLayout::BoardLayout(const engine::Size& window, float headerBottom) {
    const float headerHeight = window.height - headerBottom;
    _referenceHeaderBottom = kReferenceHeight - headerHeight;
    // On the reference window the blocks, the guide's room and the buttons fill exactly the
    // height under the header; elsewhere they are scaled to fit it and the window's width.
    _scale = std::min({1.0f, window.width / kReferenceWidth, headerBottom / _referenceHeaderBottom});
    if (!(_scale >= kSmallestScale)) {
        engine::log("Board: a %.0f x %.0f window leaves no room for the board; drawn at scale %.1f", window.width,
                    window.height, kSmallestScale);
        _scale = kSmallestScale;
    }
    _left = (window.width - kReferenceWidth * _scale) / 2;
    // The room left over goes half above and half below the blocks.
    _blockLift = std::max(0.0f, headerBottom - _referenceHeaderBottom * _scale) / 2;
}

engine::Vec2 BoardLayout::lowerPart(const engine::Vec2& reference) const {
    return {_left + reference.x * _scale, reference.y * _scale};
}

engine::Vec2 BoardLayout::blockPart(const engine::Vec2& reference) const {
    return lowerPart(reference) + engine::Vec2(0, _blockLift);
}

engine::Rect BoardLayout::boardArea() const {
    const float top = _referenceHeaderBottom - kHeaderGap + 1;
    const engine::Vec2 bottomLeft = blockPart({0, top - kReferenceWidth});
    const engine::Vec2 topRight = blockPart({kReferenceWidth, top});
    return engine::Rect(bottomLeft.x, bottomLeft.y, topRight.x - bottomLeft.x, topRight.y - bottomLeft.y);
}
