#include "game/app/GameApp.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "engine/platform/AudioEngine.h"
#include "engine/platform/FileUtils.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/View.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/app/SheetDensity.h"
#include "game/common/GameConstants.h"
#include "game/native/VideoAdUtil.h"
#include "game/save/PrivateUserDefault.h"
#include "game/scene/GameScene.h"
#include "game/scene/KeyboardRouter.h"

namespace {
constexpr const char* kWindowTitle = "LONTIS Game";
// Frame of a view the shell has to make itself: a tall phone at twice the design size.
constexpr engine::Size kDefaultFramePixels{640, 1136};
constexpr const char* kMusic = "main_se_bgm.mp3";
constexpr const char* kEffects[] = {"main_se_btn.mp3",  "main_se_clear.mp3", "main_se_game_miss.mp3",
                                    "main_se_miss.mp3", "main_se_tap.wav",   "main_se_star.mp3"};
constexpr const char* kSpriteSheets[] = {"ending_image.plist", "inapp_image.plist", "setting_image.plist",
                                         "main_image.plist", "select_image.plist"};
// Whether any (or every) sprite sheet is in the set drawn at that density.
bool hasSheets(int density, bool every) {
    const engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string folder = files->getResourceRoot() + "/" + SheetDensity::folder(density) + "/";
    const auto there = [&](const char* sheet) { return files->isFileExist(folder + sheet); };
    return every ? std::all_of(std::begin(kSpriteSheets), std::end(kSpriteSheets), there)
                 : std::any_of(std::begin(kSpriteSheets), std::end(kSpriteSheets), there);
}

// Stages, fonts, pictures and sounds by bare name. Sprite sheets denser than 2 pixels per point
// come first where the output is dense enough for them and they are there (a browser fetches
// only one set); each sheet says its own density, so one missing falls back to the plain set.
// Without the plain set whole (a browser that fetched a denser one), the least dense set there
// serves an output that the plain set would suit.
std::vector<std::string> searchPaths(float outputDensity) {
    std::vector<std::string> paths = {"stages", "fonts"};
    const int wanted = SheetDensity::forOutput(outputDensity);
    for (int density = wanted; density > SheetDensity::kLeast; --density) {
        if (hasSheets(density, false)) {
            paths.push_back(SheetDensity::folder(density));
            break;
        }
    }
    if (paths.size() == 2 && !hasSheets(SheetDensity::kLeast, true)) {
        for (int density = wanted + 1; density <= SheetDensity::kMost; ++density) {
            if (hasSheets(density, false)) {
                paths.push_back(SheetDensity::folder(density));
                break;
            }
        }
    }
    paths.insert(paths.end(), {"images", "sounds"});
    return paths;
}

}  // namespace

void GameApp::initGLContextAttrs() { engine::View::setContextAttributes({8, 8, 8, 8, 24, 8}); }

bool GameApp::applicationDidFinishLaunching() {
    engine::Director* director = engine::Director::getInstance();
    engine::View* view = director->getOpenGLView();
    if (!view) {
        view = engine::View::create(kWindowTitle, kDefaultFramePixels);
        director->setOpenGLView(view);
    }
    director->setDisplayStats(false);
    director->setLetterboxColor(engine::Color3B(kBoardBackground.r, kBoardBackground.g, kBoardBackground.b));
    director->setAnimationInterval(1.0 / 60);

    // Pictures are drawn at twice the design size.
    const engine::Size design = designSize(view->getFrameSize());
    director->setContentScaleFactor(2);
    view->setDesignResolutionSize(design.width, design.height, engine::ResolutionPolicy::FIXED_WIDTH);

    engine::FileUtils::getInstance()->setSearchPaths(searchPaths(view->getScale()));

    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    audio->preloadBackgroundMusic(kMusic);
    for (const char* effect : kEffects) audio->preloadEffect(effect);
    for (const char* sheet : kSpriteSheets) engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);

    // The rewarded-video service and its ad network are set up before the first scene.
    VideoAdUtil::getInstance();
    engine::Scene* scene = GameScene::sceneWithGameMode(kGameModeSelection);
    // Keys reach the game through the hub, behind everything it shows.
    if (GameScene* hub = GameScene::sharedGameScene()) KeyboardRouter::attachTo(hub);
    director->runWithScene(scene);
    return true;
}

engine::Size GameApp::designSize(const engine::Size& framePixels) {
    // The design keeps 320 points across a portrait device, 480 across a landscape one.
    return framePixels.width < framePixels.height ? engine::Size(320, 480) : engine::Size(480, 320);
}

float GameApp::pixelsPerPoint(const engine::Size& framePixels) {
    return framePixels.width / designSize(framePixels).width;
}

std::vector<std::string> GameApp::spriteSheets() { return {std::begin(kSpriteSheets), std::end(kSpriteSheets)}; }

std::vector<std::string> GameApp::sounds() {
    std::vector<std::string> sounds{kMusic};
    sounds.insert(sounds.end(), std::begin(kEffects), std::end(kEffects));
    return sounds;
}

void GameApp::applicationDidEnterBackground() {
    engine::Director::getInstance()->stopAnimation();
    engine::AudioEngine::getInstance()->pauseBackgroundMusic();
}

void GameApp::applicationWillEnterForeground() {
    engine::Director* director = engine::Director::getInstance();
    director->resume();
    director->startAnimation();
    if (PrivateUserDefault::getSound()) engine::AudioEngine::getInstance()->resumeBackgroundMusic();
}
