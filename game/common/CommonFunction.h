#pragma once
#include <functional>
#include <string>

#include "engine/base/Types.h"

namespace engine {
class Label;
class MenuItem;
class MenuItemSprite;
class Node;
class Sprite;
}  // namespace engine

// Helpers shared by every screen: the screen ratio, the sound gate, random integers, the
// language rule and the buttons.
class CommonFunction {
public:
    CommonFunction() = delete;

    // Per axis the window size over 320 x 568, folded below 1 (a factor above 1 becomes its inverse).
    static engine::Vec2 scaleRatio();

    // The scale, at most 1, at which a picture of the width fits the window's width.
    static float widthFitScale(float width);
    // The scale, at most 1, about the window's centre at which a dialog whose parts cover box
    // (window points at scale 1) stays inside the window, a few points from its edges, and
    // below the top reserve (points at the window's top that the dialog must leave free).
    static float dialogScale(const engine::Rect& box, float topReserve);
    // Scales a full-window dialog by dialogScale of the box its children cover now.
    static void fitDialog(engine::Node* dialog, float topReserve);

    // Plays the effect once when the sound switch is on; the effect id, 0 when nothing played.
    static unsigned myEffectPlayWithFile(const char* file);
    // Starts the file on the music channel when the sound switch is on.
    static void myBackgroundMusicPlayWithFile(const char* file, bool loop);

    // An integer in low..high inclusive (low not above high).
    static int getRandInt(int low, int high);

    // True when the device language is Japanese; asked afresh on every call.
    static bool isJapanese();

    // The picture of the frame in the device language: a picture that carries text has a
    // Japanese form named "<name>_jp.png", used when the language is Japanese.
    static std::string pictureName(const std::string& frameName);
    // A sprite of the frame's picture in the device language.
    static engine::Sprite* sprite(const std::string& frameName);
    // A sprite of the frame tinted with the engine's grey: the pressed look of every button.
    static engine::Sprite* greySprite(const std::string& frameName);
    // A button that shows the frame, greyed while it is pressed.
    static engine::MenuItemSprite* button(const std::string& frameName, std::function<void()> tapped);
    // The first item of a menu; null for no menu or an empty one.
    static engine::MenuItem* firstItemOf(const engine::Node* menu);
    // A caption on a pale dialog board: the game's font in the caption grey.
    static engine::Label* captionLabel(const std::string& text, float size);
    // The dialogs' row of three big stars, the first `earned` filled, centred on centreX and
    // `lift` star heights above centreY; returns the row's bottom.
    static float addStarRow(engine::Node* parent, float centreX, float centreY, float lift, int earned, int tag);
};
