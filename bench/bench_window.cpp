// Frames of the real game in an SDL window, drawn by the renderer the desktop program gets here
// (SDL_RENDERER_ACCELERATED: OpenGL, under Xvfb through Mesa's llvmpipe) and presented. CPU
// time counts every thread of the process, the GL driver's too. Needs a display: run it as
// `xvfb-run -a -s "-screen 0 800x1280x24" build/bench/bench_window`.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include "bench/GameRun.h"
#include "engine/render/PictureKeeping.h"
#include "engine/render/SceneRenderer.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

const Size WINDOW = GameRun::WINDOW;

// The window and renderer as the desktop program opens them.
struct Window {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    Window() {
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return;
        window =
            SDL_CreateWindow("bench", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, static_cast<int>(WINDOW.width),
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

// A frame of game time, a whole drawing and a present per iteration.
void drawAndPresent(benchmark::State& state, GameRun& game) {
    Window window;
    if (!window.renderer) {
        state.SkipWithError("no window: run under a display (xvfb-run)");
        return;
    }
    state.SetLabel(window.name());
    {
        SceneRenderer renderer(window.renderer, engine::pictureKeeping(window.renderer, false));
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
    GameRun game("bench_window_save");
    game.launchToMap();
    drawAndPresent(state, game);
}
BENCHMARK(BM_WindowMapFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_WindowBoardFrame15x15(benchmark::State& state) {
    GameRun game("bench_window_save");
    game.launchToBoardOfStage100();
    drawAndPresent(state, game);
}
BENCHMARK(BM_WindowBoardFrame15x15)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
