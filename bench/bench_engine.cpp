// Engine figures: one frame over a busy scene, loading the five sprite sheets, and a store write.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/actions/MoveBy.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/Sequence.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "engine/platform/UserDefault.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// The sheets that both cold-start benchmarks load; the generated ones are written under the same
// names, so loadSheets serves either folder.
const char* const kSheets[] = {"ending_image.plist", "inapp_image.plist", "setting_image.plist", "main_image.plist",
                               "select_image.plist"};

// Begins with a reset of the Director, so scenes have to be made after this call. 640 pixels over
// 320 design points give two pixels per point, which matches the content scale factor of 2.
void setUpWindow() {
    Director::reset();
    View* view = View::create("bench", Size(640, 1136));
    view->setDesignResolutionSize(320, 480, ResolutionPolicy::FIXED_WIDTH);
    Director::getInstance()->setOpenGLView(view);
    Director::getInstance()->setContentScaleFactor(2);
}

// 100 pins, each a menu holding one button of two pictures with three decorations on it
// (600 nodes), every pin bobbing forever; three timers; a tap on the first pin per frame.
void BM_MainLoopStep(benchmark::State& state) {
    Log::setSink([](const std::string&) {});
    setUpWindow();
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    auto* frame = SpriteFrame::create("pin.png", "/pin.png", Rect(0, 0, 60, 60), false, Vec2::ZERO, Size(60, 60));
    int taps = 0;
    for (int i = 0; i < 100; ++i) {
        // The button callbacks and the timers below refer to counters local to this function, so
        // none of them may run after it returns.
        auto* item = MenuItemSprite::create(Sprite::createWithSpriteFrame(frame), Sprite::createWithSpriteFrame(frame),
                                            [&taps](Ref*) { ++taps; });
        for (int d = 0; d < 3; ++d) item->addChild(Sprite::createWithSpriteFrame(frame));
        Menu* menu = Menu::create(item);
        // Ten columns 32 points apart and ten rows 56 apart: pin 37 goes to column 7, row 3, so to
        // (224, 168). Pin 0 sits at (0, 0), the point that the loop taps.
        menu->setPosition(static_cast<float>(i % 10) * 32, static_cast<float>(i / 10) * 56);
        scene->addChild(menu);
        // The way down is followed by its reverse, so a bob of 0.6 seconds ends where it began and
        // the pins do not drift, however long the run.
        auto* down = MoveBy::create(0.3f, Vec2(0, -10));
        item->runAction(RepeatForever::create(Sequence::create(down, down->reverse())));
    }
    int ticks = 0;
    for (int t = 0; t < 3; ++t) {
        scene->schedule([&ticks](float) { ++ticks; }, t == 0 ? 0.0f : 1.0f * static_cast<float>(t),
                        "timer" + std::to_string(t));
    }
    Director* director = Director::getInstance();
    EventDispatcher* dispatcher = director->getEventDispatcher();
    // One frame before timing starts, so that work done just for the first frame stays out of the
    // figures.
    director->mainLoop(1.0f / 60);
    for (auto _ : state) {
        // Both phases carry touch id 0 and the same point, which makes them one tap. The taps
        // counter, set beside the iteration count, tells whether the touches reached the button.
        dispatcher->dispatchTouch(EventDispatcher::Phase::BEGAN, 0, Vec2(0, 0));
        dispatcher->dispatchTouch(EventDispatcher::Phase::ENDED, 0, Vec2(0, 0));
        director->mainLoop(1.0f / 60);
    }
    benchmark::DoNotOptimize(taps);
    benchmark::DoNotOptimize(ticks);
    state.counters["taps"] = taps;
    Director::reset();
    Log::setSink(nullptr);
}
BENCHMARK(BM_MainLoopStep)->Unit(benchmark::kMicrosecond);

// Writes five sheets of 40 frames each (and their textures) below a temporary folder.
fs::path writeGeneratedSheets() {
    fs::path root = fs::temp_directory_path() / "bench_engine_sheets";
    fs::create_directories(root);
    for (const char* sheet : kSheets) {
        // The stem is also the prefix of the frame names: ending_image.plist yields
        // ending_image_0.png to ending_image_39.png. Names from two sheets thus stay apart.
        std::string base = fs::path(sheet).stem().string();
        // A PNG header of 512 x 512 pixels: the frame cache reads only the picture's size.
        std::ofstream(root / (base + ".png"), std::ios::binary)
            << std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\0\0\x02\0\0\0\x02\0\x08\x06\0\0\0", 29);
        std::ofstream out(root / sheet);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>frames</key><dict>\n";
        for (int i = 0; i < 40; ++i) {
            // Eight cells of 64 pixels per row: frame 13 lies at (320, 64) and the last, 39, at
            // (448, 256), so the five rows fit in the 512 x 512 picture.
            int x = (i % 8) * 64, y = (i / 8) * 64;
            out << "<key>" << base << "_" << i << ".png</key><dict><key>frame</key><string>{{" << x << "," << y
                << "},{60,60}}</string><key>offset</key><string>{0,0}</string><key>rotated</key><"
                << (i % 3 == 0 ? "true" : "false") << "/><key>sourceSize</key><string>{64,64}</string></dict>\n";
        }
        out << "</dict><key>metadata</key><dict><key>textureFileName</key><string>" << base
            << ".png</string><key>size</key><string>{512,512}</string></dict></dict></plist>\n";
    }
    return root;
}

void loadSheets(benchmark::State& state, const fs::path& folder) {
    setUpWindow();
    FileUtils::getInstance()->setResourceRoot(folder.string());
    FileUtils::getInstance()->setSearchPaths({});
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    for (auto _ : state) {
        // Emptying the cache is part of the timed work; without it only the first iteration would
        // start cold.
        cache->removeAllSpriteFrames();
        for (const char* sheet : kSheets) benchmark::DoNotOptimize(cache->addSpriteFramesWithFile(sheet));
    }
    state.counters["frames"] = static_cast<double>(cache->size());
    cache->removeAllSpriteFrames();
    Director::reset();
}

// Writing and deleting the sheets stay outside the measured loop, which runs within loadSheets;
// the files must last until it returns.
void BM_ColdStartGeneratedSheets(benchmark::State& state) {
    fs::path root = writeGeneratedSheets();
    loadSheets(state, root);
    fs::remove_all(root);
}
BENCHMARK(BM_ColdStartGeneratedSheets)->Unit(benchmark::kMicrosecond);

void BM_ColdStartGameSheets(benchmark::State& state) {
    fs::path images = fs::path(TESSOLIN_ASSET_ROOT) / "images";
    for (const char* sheet : kSheets) {
        if (!fs::exists(images / sheet)) {
            state.SkipWithError("the game's sprite sheets are not built");
            return;
        }
    }
    loadSheets(state, images);
}
BENCHMARK(BM_ColdStartGameSheets)->Unit(benchmark::kMicrosecond);

// One store write and flush, with the file free (0), while another connection holds a read
// transaction (1), and while another holds the write lock (2): the changes then wait in memory,
// and a write must cost about what a free one does, not a busy timeout.
void BM_StoreWriteAndFlush(benchmark::State& state) {
    const fs::path folder = fs::temp_directory_path() / ("bench_engine_store_" + std::to_string(state.range(0)));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string path = (folder / "UserDefault.sqlite").string();
    Log::setSink([](const std::string&) {});
    Log::setConsole(false);
    UserDefault::setDatabasePath(path);
    UserDefault* store = UserDefault::getInstance();
    store->setIntegerForKey("Life", 5);
    sqlite3* other = nullptr;
    sqlite3_open(path.c_str(), &other);
    // In SQLite a plain BEGIN takes no lock yet; the SELECT is what starts the read transaction.
    // BEGIN EXCLUSIVE below takes the write lock at once.
    if (state.range(0) == 1) sqlite3_exec(other, "BEGIN; SELECT count(*) FROM entries;", nullptr, nullptr, nullptr);
    if (state.range(0) == 2) sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    int lives = 0;
    for (auto _ : state) {
        // Runs through 0 to 5 and round again, so each value differs from the one before, the 5
        // stored above included.
        store->setIntegerForKey("Life", lives++ % 6);
        store->flush();
    }
    // Read while the other connection still holds its lock, since waiting changes could be written
    // out once it lets go.
    state.counters["waiting"] = static_cast<double>(store->getWaitingChangeCount());
    // With argument 0 no transaction is open; SQLite then returns an error, which is ignored. The
    // lock goes before the store is destroyed, so it is not in the way of a last write.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    UserDefault::destroyInstance();
    UserDefault::setDatabasePath("");
    Log::setConsole(true);
    Log::setSink(nullptr);
    fs::remove_all(folder);
}
BENCHMARK(BM_StoreWriteAndFlush)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
