#pragma once

// The font of every label of the game.
inline constexpr const char* kFontName = "Arial";
