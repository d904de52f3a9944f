#pragma once
#include <string>
#include <vector>

#include "engine/runtime/Application.h"

// The application: sets up the view, the asset paths, the sounds and sprite sheets, and runs
// the one scene of the game, whose only child is the hub.
class GameApp : public engine::Application {
public:
    GameApp() = default;

    void initGLContextAttrs() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // Points across a portrait window: the design keeps this width.
    static constexpr float kPortraitDesignWidth = 320;

    // The sprite sheets every screen uses, in the order they are loaded.
    static std::vector<std::string> spriteSheets();
};
