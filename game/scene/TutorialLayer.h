#pragma once
#include "engine/scene/Layer.h"

// The help picture shown over the board when the first stage starts. It ignores taps for its
// first two seconds; after that any tap closes it and the guided first moves begin.
class TutorialLayer : public engine::Layer {
public:
    enum Tag { kTagPicture = 0, kTagInput = 1 };
    static constexpr float kTouchDelay = 2.0f;
    // Points kept between the header's bottom and the picture's top at the least.
    static constexpr float kHeaderGap = 4;

    static TutorialLayer* create();
    bool init() override;
    void initInterfaces();

    bool getCanTouch() const { return _canTouch; }
    void setCanTouch(bool canTouch) { _canTouch = canTouch; }
    void enableTouch();
    void closeTarget();
    // A tap outside: the overlay closes once it takes taps.
    void dismiss();

private:
    bool _canTouch = false;
};
