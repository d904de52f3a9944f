#pragma once
#include "engine/scene/Layer.h"

// The dialog between the stage map and the board: the stage, its turn target, the stars
// already earned and a play button. A tap anywhere else closes it.
class TargetLayer : public engine::Layer {
public:
    enum Tag { kTagFrame = 0, kTagMenu = 1, kTagLabel = 2, kTagStar = 3, kTagInput = 4 };

    static TargetLayer* create(int stage);
    virtual bool initWithStage(int stage);
    void initInterfaces(int stage);

    void closeTarget();
    void closed();
    void playTapped();

private:
    bool _isClosing = false;
};
