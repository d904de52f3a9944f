// Frames drawn with the software renderer at 640 x 1136, from the real sprite sheets: whole
// screens of the real game, and a mixed scene of every frame of the sheets.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/GameRun.h"
#include "engine/base/Value.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/SoftwareCanvas.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/View.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ScrollView.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/sdl/SystemFontMeasurer.h"
#include "game/board/GameLayer.h"
#include "game/menus/SelectionLayer.h"

using namespace engine;

namespace {

const Size WINDOW = GameRun::WINDOW;
const char* const SHEETS[] = {"ending_image.plist", "inapp_image.plist", "setting_image.plist", "main_image.plist",
                              "select_image.plist"};

// The engine as the game sets it up: 320 points wide at content scale 2, the sheets loaded.
std::vector<std::string> setUpEngineWithSheets() {
    Director::reset();
    View* view = View::create("bench", WINDOW);
    view->setDesignResolutionSize(320, 480, ResolutionPolicy::FIXED_WIDTH);
    Director::getInstance()->setOpenGLView(view);
    Director::getInstance()->setContentScaleFactor(2);
    static SystemFontMeasurer measurer;
    TextMeasurer::install(&measurer);
    FileUtils* files = FileUtils::getInstance();
    files->setResourceRoot(TESSOLIN_ASSET_ROOT);
    files->setSearchPaths({"images"});
    std::vector<std::string> frames;
    for (const char* sheet : SHEETS) {
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        ValueMap index = files->getValueMapFromFile(sheet);
        auto found = index.find("frames");
        if (found == index.end()) continue;
        for (const auto& [name, frame] : found->second.asValueMap()) frames.push_back(name);
    }
    return frames;
}

void drawFrames(benchmark::State& state, Scene* scene) {
    SoftwareCanvas canvas(WINDOW);
    canvas.draw(scene);  // loads the textures once
    for (auto _ : state) {
        canvas.renderer().forgetPicture();  // the whole picture every time
        canvas.draw(scene);
    }
    state.counters["draw_calls"] = canvas.renderer().lastDrawCalls();
    state.counters["quads"] = canvas.renderer().lastQuads();
    state.counters["max_rss_MB"] = residentMegabytes();
}

// About 600 nodes: 500 sprites of every frame of the sheets, small, one in ten turned (the
// software rasteriser is several times slower on turned quads), and 100 labels.
void BM_MixedScene600Nodes(benchmark::State& state) {
    std::vector<std::string> frames = setUpEngineWithSheets();
    if (frames.empty()) {
        state.SkipWithError("no sprite sheets under " TESSOLIN_ASSET_ROOT "/images");
        return;
    }
    Scene* scene = Scene::create();
    for (int i = 0; i < 500; ++i) {
        Sprite* sprite = Sprite::createWithSpriteFrameName(frames[i % frames.size()]);
        sprite->setPosition(static_cast<float>(i % 20) * 16 + 8, static_cast<float>(i / 20) * 22 + 8);
        sprite->setScale(0.25f);
        if (i % 10 == 0) sprite->setRotation(static_cast<float>(i % 7) * 15);
        scene->addChild(sprite, i % 3);
    }
    for (int i = 0; i < 100; ++i) {
        Label* label = Label::createWithSystemFont(std::to_string(i + 1), "Arial", 20);
        label->setPosition(static_cast<float>(i % 10) * 32 + 16, static_cast<float>(i / 10) * 56 + 20);
        scene->addChild(label, 3);
    }
    state.counters["nodes"] = 600;
    drawFrames(state, scene);
    Director::reset();
}
BENCHMARK(BM_MixedScene600Nodes)->Unit(benchmark::kMillisecond);

// A white fill under a square of side by side blocks (pictures with see-through corners, each
// drawn over the fill): the blocks grow in number while the pixels they cover stay the same, so
// a whole picture's time per node shows whether the drawing stays linear in nodes.
void BM_WholePictureNodes(benchmark::State& state) {
    setUpEngineWithSheets();
    const int side = static_cast<int>(state.range(0));
    constexpr float SQUARE = 300;  // points
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(255, 255, 255, 255), 320, 568));
    for (int i = 0; i < side * side; ++i) {
        Sprite* block = Sprite::createWithSpriteFrameName("main_box_" + std::to_string(1 + i % 5) + ".png");
        const float cell = SQUARE / static_cast<float>(side);
        block->setScale(cell / block->getContentSize().width);
        block->setPosition(10 + cell * (static_cast<float>(i % side) + 0.5f),
                           100 + cell * (static_cast<float>(i / side) + 0.5f));
        scene->addChild(block);
    }
    const double nodes = side * side + 1;
    state.counters["nodes"] = nodes;
    drawFrames(state, scene);
    state.counters["time_per_node"] =
        benchmark::Counter(nodes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    Director::reset();
}
BENCHMARK(BM_WholePictureNodes)->Arg(10)->Arg(20)->Arg(40)->Arg(80)->Unit(benchmark::kMillisecond);

enum class Drawn { WHOLE, CHANGES_ONLY, PLAIN };

// A frame of game time and a drawing of the screen per iteration: the whole picture, only what
// differs from the last one (as a software window draws), or the whole picture the plain way,
// every quad through SDL_RenderGeometry (as a first drawing draws what it has no composites for).
void drawGameFrames(benchmark::State& state, GameRun& game, Drawn drawn = Drawn::WHOLE) {
    SoftwareCanvas canvas(WINDOW,
                          drawn == Drawn::PLAIN ? SceneRenderer::Drawing::REFERENCE : SceneRenderer::Drawing::FAST);
    canvas.draw(Director::getInstance()->getRunningScene());  // loads the textures once
    long pixels = 0;
    for (auto _ : state) {
        game.runner.advance(HeadlessRunner::FRAME);
        if (drawn == Drawn::WHOLE) canvas.renderer().forgetPicture();
        canvas.draw(Director::getInstance()->getRunningScene());
        pixels += canvas.renderer().lastDrawnPixels();
    }
    state.counters["drawn_pixels"] =
        benchmark::Counter(static_cast<double>(pixels), benchmark::Counter::kAvgIterations);
    state.counters["draw_calls"] = canvas.renderer().lastDrawCalls();
    state.counters["quads"] = canvas.renderer().lastQuads();
    state.counters["copied_quads"] = canvas.renderer().lastCopiedQuads();
    state.counters["max_rss_MB"] = residentMegabytes();
}

ScrollView* mapScrollView() {
    return static_cast<ScrollView*>(GameScene::sharedGameScene()->getSelectionLayer()->getChildByTag(1));
}

// The stage map of a new player, where it opens: the lowest pins.
void BM_MapScreenFirstPosition(benchmark::State& state) {
    GameRun game("bench_render_save");
    game.launchToMap();
    drawGameFrames(state, game);
}
BENCHMARK(BM_MapScreenFirstPosition)->Unit(benchmark::kMillisecond);

// The same map drawn as the software window draws it: only the decorations that moved.
void BM_MapScreenChangesOnly(benchmark::State& state) {
    GameRun game("bench_render_save");
    game.launchToMap();
    drawGameFrames(state, game, Drawn::CHANGES_ONLY);
}
BENCHMARK(BM_MapScreenChangesOnly)->Unit(benchmark::kMillisecond);

// The stage map scrolled to its top: the highest pins and the top row of decorations.
void BM_MapScreenFarUp(benchmark::State& state) {
    GameRun game("bench_render_save");
    game.launchToMap();
    ScrollView* view = mapScrollView();
    view->setContentOffset(view->minContainerOffset());
    game.runner.advance(1);
    drawGameFrames(state, game);
}
BENCHMARK(BM_MapScreenFarUp)->Unit(benchmark::kMillisecond);

// Stage 100's 15 x 15 board as the player sees it: background, header, blocks and buttons.
void BM_BoardScreen15x15(benchmark::State& state) {
    GameRun game("bench_render_save");
    game.launchToBoardOfStage100();
    drawGameFrames(state, game);
}
BENCHMARK(BM_BoardScreen15x15)->Unit(benchmark::kMillisecond);

// A colour tap late on stage 100's board (after eight), each of its frames drawn as the
// software window draws them: only what changed. An iteration is a whole tap.
void BM_BoardTapLateInStage(benchmark::State& state) {
    GameRun game("bench_render_save");
    game.launchToBoardOfStage100();
    SoftwareCanvas canvas(WINDOW);
    auto tap = [&game, &canvas](int colour, long& pixels) {
        Node* menu =
            GameScene::sharedGameScene()->getChildByTag(GameScene::kTagGame)->getChildByTag(GameLayer::kTagButtonMenu);
        Rect button = menu->getChildByTag(4 + colour)->getWorldBoundingBox();
        game.runner.tap(Vec2(button.getMidX(), button.getMidY()));
        for (int frame = 0; frame < 60; ++frame) {
            game.runner.advance(HeadlessRunner::FRAME);
            canvas.draw(Director::getInstance()->getRunningScene());
            pixels += canvas.renderer().lastDrawnPixels();
        }
    };
    long pixels = 0;
    canvas.draw(Director::getInstance()->getRunningScene());
    for (int colour : {1, 2, 3, 4, 5, 1, 2, 3}) tap(colour, pixels);
    pixels = 0;
    int colour = 4;
    for (auto _ : state) tap(colour++ % 5 + 1, pixels);
    state.counters["drawn_pixels_per_tap"] =
        benchmark::Counter(static_cast<double>(pixels), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BoardTapLateInStage)->Unit(benchmark::kMillisecond)->Iterations(4);

// The same board drawn the plain way: the baseline of the drawing above.
void BM_BoardScreen15x15Plain(benchmark::State& state) {
    GameRun game("bench_render_save");
    game.launchToBoardOfStage100();
    drawGameFrames(state, game, Drawn::PLAIN);
}
BENCHMARK(BM_BoardScreen15x15Plain)->Unit(benchmark::kMillisecond);

// From nothing to the first frame on screen: engine set-up, the game's launch (sheets, sounds,
// the hub and its map), one frame and its drawing with textures loaded from disk.
void BM_StartupToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        GameRun game("bench_render_save");
        game.runner.launch(game.app);
        game.runner.advance(HeadlessRunner::FRAME);
        SoftwareCanvas canvas(WINDOW);
        canvas.draw(Director::getInstance()->getRunningScene());
    }
    state.counters["max_rss_MB"] = residentMegabytes();
}
BENCHMARK(BM_StartupToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
