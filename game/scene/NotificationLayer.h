#pragma once
#include "engine/scene/Layer.h"

namespace engine {
class MenuItem;
}

// Asks the player to confirm giving up the stage: confirming spends a life and returns to
// the map; a touch outside the button backs out.
class NotificationLayer : public engine::Layer {
public:
    enum Tag {
        kTagBoard = 0,
        kTagMenu = 1,
        kTagText = 2,
        kTagInput = 3,
    };

    static NotificationLayer* create();
    bool init() override;
    void initInterfaces();

    void okTapped();
    void closeTarget();
    // A tap outside: the dialog closes and the board takes taps again.
    void dismiss();
    engine::MenuItem* getMainButton() const;
};
