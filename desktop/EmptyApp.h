#pragma once
#include "engine/runtime/Application.h"

// Stands in for the game until it can launch: runs an empty scene.
class EmptyApp : public engine::Application {
public:
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};
