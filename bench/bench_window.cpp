// Frames of the real game in an SDL window, drawn by the renderer the desktop program gets here
// (SDL_RENDERER_ACCELERATED: OpenGL, under Xvfb through Mesa's llvmpipe) and presented. CPU
// time counts every thread of the process, the GL driver's too. Needs a display: run it as
// `xvfb-run -a -s "-screen 0 800x1280x24" build/bench/bench_window`.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>
#include <memory>

#include "engine/render/SceneRenderer.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "engine/testing/HeadlessRunner.h"
#include "game/app/GameApp.h"
#include "game/save/PrivateUserDefault.h"
#include "game/scene/GameScene.h"

using namespace engine;

namespace {

const Size WINDOW(640, 1136);

double residentMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// The window and renderer as the desktop program opens them.
struct Window {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    Window() {
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return;
        window = SDL_CreateWindow("bench", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, static_cast<int>(WINDOW.width),
                                  static_cast<int>(WINDOW.height), SDL_WINDOW_ALLOW_HIGHDPI);
        if (window) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    }
    ~Window() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
    const char* name() const {
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(renderer, &info);
        return info.name;
    }
};

struct GameRun {
    std::filesystem::path save = std::filesystem::temp_directory_path() / "bench_window_save";
    HeadlessRunner runner{HeadlessRunner::Options{TESSOLIN_ASSET_ROOT, save.string(), "en", WINDOW, 1767225600}};
    GameApp app;
    ~GameRun() { std::filesystem::remove_all(save); }
};

// A frame of game time, a whole drawing and a present per iteration.
void drawAndPresent(benchmark::State& state, GameRun& game) {
    Window window;
    if (!window.renderer) {
        state.SkipWithError("no window: run under a display (xvfb-run)");
        return;
    }
    state.SetLabel(window.name());
    {
        SceneRenderer renderer(window.renderer);
        renderer.draw(Director::getInstance()->getRunningScene());  // loads the textures once
        SDL_RenderPresent(window.renderer);
        for (auto _ : state) {
            game.runner.advance(HeadlessRunner::FRAME);
            renderer.draw(Director::getInstance()->getRunningScene());
            SDL_RenderPresent(window.renderer);
        }
    }
    state.counters["max_rss_MB"] = residentMegabytes();
}

void BM_WindowMapFrame(benchmark::State& state) {
    GameRun game;
    game.runner.launch(game.app);
    game.runner.advance(1);
    drawAndPresent(state, game);
}
BENCHMARK(BM_WindowMapFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_WindowBoardFrame15x15(benchmark::State& state) {
    GameRun game;
    PrivateUserDefault::setBestStage(99);
    game.runner.launch(game.app);
    game.runner.advance(1);
    PrivateUserDefault::setCurrentStage(100);
    GameScene::sharedGameScene()->showBackOfGameLayer(true, false);
    game.runner.advance(3);
    drawAndPresent(state, game);
}
BENCHMARK(BM_WindowBoardFrame15x15)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
