#pragma once
#include <string>
#include <vector>

#include "engine/base/Types.h"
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

    // The design size in points of a view whose frame has that many pixels (its width is kept).
    static engine::Size designSize(const engine::Size& framePixels);
    // The pixels per design point that such a view draws, which choose its sprite sheets.
    static float pixelsPerPoint(const engine::Size& framePixels);
    // The sprite sheets every screen uses, in the order they are loaded.
    static std::vector<std::string> spriteSheets();
    // The file names of the music and the effects.
    static std::vector<std::string> sounds();
};
