/*
 * Runs the real game without a window for one test, with its saves in a temporary directory of its
 * own. A runner owns the clock, the input and the engine, and the app is created at launch and
 * handed to it. Stage files are written before the launch, because the first one switches to a
 * private asset tree and replaces the runner. After the launch, tests advance time, tap nodes and
 * search the scene through the hub or from the running scene.
 */
#include "tests/game/support/GameHarness.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "game/app/GameApp.h"
#include "game/save/PrivateUserDefault.h"
#include "game/scene/GameScene.h"

namespace fs = std::filesystem;

namespace {
// mkdtemp fills in the six X's in place, which gives each harness a directory of its own, even in
// tests running side by side. Without one no test could go on, so failure aborts.
std::string makeTempDirectory() {
    std::string pattern = (fs::temp_directory_path() / "tessolin-game-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    return pattern;
}

// Cells are numbered from 1, row by row, and size is the number of rows. The rows {1, 2} and {2,
// 1} give size 2 and the keys 1 to 4 with the values 1, 2, 2, 1.
std::string stagePlist(int number, const std::vector<std::vector<int>>& rows, int best, const std::string& extra = "") {
    std::string body = extra;
    int key = 1;
    for (const auto& row : rows) {
        for (int colour : row) {
            body += "<key>" + std::to_string(key++) + "</key><integer>" + std::to_string(colour) + "</integer>\n";
        }
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>stage_" +
           std::to_string(number) + "</key><dict>\n<key>size</key><integer>" + std::to_string(rows.size()) +
           "</integer>\n" + body + "<key>best</key><integer>" + std::to_string(best) +
           "</integer>\n</dict></dict></plist>\n";
}

// Visits a node before its children. A null start is allowed and finds nothing, which covers the
// time before a scene is running.
void collect(engine::Node* node, const std::function<bool(const engine::Node*)>& matches,
             std::vector<engine::Node*>& found) {
    if (!node) return;
    if (matches(node)) found.push_back(node);
    for (engine::Node* child : node->getChildren()) collect(child, matches, found);
}
}  // namespace

GameHarness::GameHarness() : GameHarness(Options{}) {}

GameHarness::GameHarness(const Options& options)
    : _options(options),
      _tempRoot(makeTempDirectory()),
      _saveDirectory(_tempRoot + "/save"),
      _assetRoot(TESSOLIN_ASSET_ROOT) {
    _runner = std::make_unique<engine::HeadlessRunner>(engine::HeadlessRunner::Options{
        _assetRoot, _saveDirectory, options.language, options.windowPixels, options.epoch});
}

GameHarness::~GameHarness() {
    // The runner was given a reference to the app, so it has to end before the app does.
    _runner.reset();
    _app.reset();
    std::error_code ignored;
    // The form with an error code does not throw when a removal fails, as an exception leaving a
    // destructor would end the program.
    fs::remove_all(_tempRoot, ignored);
}

void GameHarness::useFixtureAssets() {
    // Once the private tree exists the root differs, so later calls return here and keep the
    // stages already written.
    if (_assetRoot != TESSOLIN_ASSET_ROOT) return;
    const fs::path real(TESSOLIN_ASSET_ROOT);
    const fs::path root = fs::path(_tempRoot) / "assets";
    fs::create_directories(root / "stages");
    for (const char* folder : {"images", "images-3x", "images-4x", "sounds", "fonts"}) {
        fs::create_directory_symlink(real / folder, root / folder);
    }
    // Stages are linked one by one, not as a folder, so that a single one can be replaced while
    // the real assets stay as they are.
    for (const auto& entry : fs::directory_iterator(real / "stages")) {
        fs::create_symlink(entry.path(), root / "stages" / entry.path().filename());
    }
    _assetRoot = root.string();
    // The runner reads the asset root when it is made; the save store is kept. The old runner
    // goes first: its end resets the engine.
    _runner.reset();
    _runner = std::make_unique<engine::HeadlessRunner>(engine::HeadlessRunner::Options{
        _assetRoot, _saveDirectory, _options.language, _options.windowPixels, _options.epoch});
}

void GameHarness::writeStage(int number, const std::vector<std::vector<int>>& rows, int best) {
    writeStageText(number, stagePlist(number, rows, best));
}

void GameHarness::writeStage(int number, const std::vector<std::vector<int>>& rows, int best,
                             const std::vector<int>& line) {
    std::string taps;
    for (int colour : line) taps += "<integer>" + std::to_string(colour) + "</integer>";
    writeStageText(number, stagePlist(number, rows, best, "<key>line</key><array>" + taps + "</array>\n"));
}

void GameHarness::writeStageText(int number, const std::string& plistText) {
    useFixtureAssets();
    const fs::path file = fs::path(_assetRoot) / "stages" / (std::to_string(number) + ".plist");
    // The file may be a link to a real stage. Opening it for writing would follow the link and
    // overwrite the asset, so the link is removed first.
    fs::remove(file);
    std::ofstream(file) << plistText;
}

void GameHarness::removeStage(int number) {
    useFixtureAssets();
    fs::remove(fs::path(_assetRoot) / "stages" / (std::to_string(number) + ".plist"));
}

GameLayer* GameHarness::openBoard(int stage) {
    PrivateUserDefault::setCurrentStage(stage);
    hub()->showBackOfGameLayer(true, false);
    advance(1.0f);
    return hub()->getGameLayer();
}

bool GameHarness::launch() {
    _app = std::make_unique<GameApp>();
    return _runner->launch(*_app);
}

bool GameHarness::relaunch() {
    // Read before the runner goes, so the new one carries on from the same moment. With the same
    // save directory this is like closing the app and opening it again.
    const int64_t now = _runner->now();
    _runner.reset();
    _app.reset();
    _runner = std::make_unique<engine::HeadlessRunner>(
        engine::HeadlessRunner::Options{_assetRoot, _saveDirectory, _options.language, _options.windowPixels, now});
    return launch();
}

void GameHarness::tap(const engine::Node* node) {
    // Aims at the middle of the node's box on screen. The node must not be null, and whatever
    // takes input at that point gets the tap.
    const engine::Rect box = node->getWorldBoundingBox();
    _runner->tap({box.getMidX(), box.getMidY()});
}

GameScene* GameHarness::hub() const { return GameScene::sharedGameScene(); }

// Follows one tag per level down from the hub and gives null as soon as a level is missing. An
// empty list gives the hub itself.
engine::Node* GameHarness::hubChild(const std::vector<int>& tags) const {
    engine::Node* node = hub();
    for (int tag : tags) {
        if (!node) return nullptr;
        node = node->getChildByTag(tag);
    }
    return node;
}

std::vector<engine::Node*> GameHarness::findAll(const std::function<bool(const engine::Node*)>& matches) const {
    std::vector<engine::Node*> found;
    // Starts at the running scene, so nodes placed outside the hub are found too.
    collect(engine::Director::getInstance()->getRunningScene(), matches, found);
    return found;
}

std::vector<engine::Node*> GameHarness::findByType(const std::string& typeName) const {
    return findAll([&](const engine::Node* node) { return node->getTypeName() == typeName; });
}

bool GameHarness::logContains(const std::string& text) const {
    for (const auto& line : logLines()) {
        // The text must lie within a single log line; part of the line is enough.
        if (line.find(text) != std::string::npos) return true;
    }
    return false;
}
