#pragma once
#include "engine/scene/Layer.h"

namespace engine {
class MenuItem;
}

// The dialog between the stage map and the board: the stage, its turn target, the stars
// already earned and a play button. A tap anywhere else closes it.
class TargetLayer : public engine::Layer {
public:
    enum Tag { kTagFrame = 0, kTagMenu = 1, kTagLabel = 2, kTagStar = 3, kTagInput = 4 };

    static TargetLayer* create(int stage);
    virtual bool init(int stage);
    void initInterfaces(int stage);

    void closeTarget();
    // A tap outside: the dialog closes.
    void dismiss() { closeTarget(); }
    void playTapped();
    engine::MenuItem* getMainButton() const;
};
