#pragma once
#include "engine/base/Types.h"

// Where the board's parts stand on a window of any shape. Every part is laid out as on the
// reference window (320 x 568 points) and drawn at one scale, so blocks stay square: the
// colour buttons and the guide keep to the window's bottom, and the blocks are centred in the
// room between them and the header. On the reference window the scale is 1 and nothing moves.
class BoardLayout {
public:
    static constexpr float kReferenceWidth = 320;
    static constexpr float kReferenceHeight = 568;
    // Points between the header's bottom and the blocks' top on the reference window.
    static constexpr float kHeaderGap = 8;

    // window: the window size; headerBottom: the header's bottom edge in window points.
    BoardLayout(const engine::Size& window, float headerBottom);

    // The one scale of blocks, buttons and guide: at most 1, and small enough that the blocks,
    // the guide's room and the buttons fit under the header.
    float scale() const { return _scale; }
    // The header's bottom edge on the reference window.
    float referenceHeaderBottom() const { return _referenceHeaderBottom; }
    // A point of the buttons or the guide, given in reference points.
    engine::Vec2 lowerPart(const engine::Vec2& reference) const;
    // A point of the blocks, given in reference points.
    engine::Vec2 blockPart(const engine::Vec2& reference) const;
    // The board's square: its blocks and the one-point gaps around them, the reference width
    // wide, in window points.
    engine::Rect boardArea() const;

private:
    float _scale = 1;
    float _left = 0;
    float _blockLift = 0;
    float _referenceHeaderBottom = 0;
};
