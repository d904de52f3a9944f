#pragma once
#include "engine/base/Types.h"

// The font of every label of the game.
inline constexpr const char* kFontName = "Arial";

// The board's background, also the colour around the game where a window has another shape.
inline constexpr engine::Color4B kBoardBackground(255, 255, 255, 255);
