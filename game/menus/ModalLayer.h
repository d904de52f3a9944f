#pragma once
#include "engine/scene/Layer.h"

// Base of full-screen layers that sit above the rest of the scene.
class ModalLayer : public engine::Layer {
public:
    bool init() override;
    virtual void menuCloseCallBack();

protected:
    engine::Size _winSize;
    engine::Vec2 _winCenter;
};
