#pragma once
// The real game in the headless runner for the benchmarks, with a save folder of its own.
#include <sys/resource.h>

#include <filesystem>
#include <string>

#include "game/app/GameApp.h"
#include "game/save/PrivateUserDefault.h"
#include "game/scene/GameScene.h"
#include "headless/HeadlessRunner.h"

struct GameRun {
    static inline const engine::Size WINDOW{640, 1136};

    explicit GameRun(const std::string& name) : save(std::filesystem::temp_directory_path() / name) {}
    ~GameRun() { std::filesystem::remove_all(save); }

    // The stage map of a new player, a second after the launch.
    void launchToMap() {
        runner.launch(app);
        runner.advance(1);
    }
    // Stage 100's 15 x 15 board, settled, with the header and the buttons around it.
    void launchToBoardOfStage100() {
        PrivateUserDefault::setBestStage(99);
        launchToMap();
        PrivateUserDefault::setCurrentStage(100);
        GameScene::sharedGameScene()->showBackOfGameLayer(true, false);
        runner.advance(3);
    }

    std::filesystem::path save;
    engine::HeadlessRunner runner{
        engine::HeadlessRunner::Options{TESSOLIN_ASSET_ROOT, save.string(), "en", WINDOW, 1767225600}};
    GameApp app;
};

inline double residentMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}
