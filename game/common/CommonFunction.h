#pragma once
#include <functional>
#include <string>

#include "engine/base/Types.h"

namespace engine {
class MenuItemSprite;
class Sprite;
}  // namespace engine

// Helpers shared by every screen: the screen ratio, the sound gate, random integers, the
// language rule and the buttons.
class CommonFunction {
public:
    CommonFunction() = delete;

    // Per axis the window size over 320 x 568, folded below 1 (a factor above 1 becomes its inverse).
    static engine::Vec2 scaleRatio();

    // Plays the effect once when the sound switch is on; the effect id, 0 when nothing played.
    static unsigned myEffectPlayWithFile(const char* file);
    // Starts the file on the music channel when the sound switch is on.
    static void myBackgroundMusicPlayWithFile(const char* file, bool loop);

    // An integer in low..high inclusive (low not above high).
    static int getRandInt(int low, int high);

    // True when the device language is Japanese; asked afresh on every call.
    static bool isJapanese();

    // A sprite of the frame tinted with the engine's grey: the pressed look of every button.
    static engine::Sprite* greySprite(const std::string& frameName);
    // A button that shows the frame, greyed while it is pressed.
    static engine::MenuItemSprite* button(const std::string& frameName, std::function<void()> tapped);
};
