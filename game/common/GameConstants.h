#pragma once
#include "engine/base/Types.h"

// Height of the play button's centre above the bottom of its dialog's board (select_frame.png),
// as a share of the board's height: the target dialog and the day's puzzle's dialog.
inline constexpr float kPlayButtonRise = 0.1693989f;

// The font of every label of the game.
inline constexpr const char* kFontName = "Arial";

// Grey of the captions on the pale dialog boards. The engine's grey (166) reads at about 2.2:1
// there; this grey at better than 4.5:1, and still as grey.
inline constexpr engine::Color3B kCaptionGrey(108, 108, 108);
// Grey of the header's own lines (the life clock and its caption, the turn target), which
// stand on the header frame, not on a dialog board.
inline const engine::Color3B& kHeaderGrey = engine::Color3B::GRAY;

// The board's background, also the colour around the game where a window has another shape.
inline constexpr engine::Color4B kBoardBackground(255, 255, 255, 255);
