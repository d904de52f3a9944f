#pragma once
#include "engine/base/Types.h"

// The dim behind dialogs reaches past the game's frame: as the hub's dimmer darkens the game,
// the letterbox bars on the canvas and the page's own background (the strips under a notch and
// over a home bar) darken with it, frame by frame.
class PageDim {
public:
    // Follows the dimmer's latest frame.
    void update();

private:
    bool _started = false;
    engine::Color3B _letterbox;  // the bars' own colour, undimmed
    float _dimming = 0;
};
