#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "headless/HeadlessRunner.h"

class GameApp;
class GameLayer;
class GameScene;
namespace engine {
class Node;
class RecordingAudioBackend;
}  // namespace engine

// Runs the real GameApp in the headless runner with a fresh save directory and, when stage
// fixtures are given, a temporary asset root: its stages/ holds links to the real stage files
// with the fixtures written over them; images/, sounds/ and fonts/ link to the real folders.
//
//   GameHarness game;                        // or GameHarness game({.language = "ja"});
//   game.writeStage(7, {{1, 2}, {2, 1}}, 2);  // before launch(); switches to a fixture root
//   PrivateUserDefault::setLife(3);          // the save store is ready before launch()
//   game.launch();
//   game.advance(1.0f);
//   game.tap(game.hubChild({GameScene::kTagGame, GameLayer::kTagButtonMenu, 5}));
class GameHarness {
public:
    struct Options {
        std::string language = "en";
        engine::Size windowPixels{640, 1136};
        int64_t epoch = 1767225600;
    };

    GameHarness();
    explicit GameHarness(const Options& options);
    ~GameHarness();

    // A stage file "<number>.plist" whose rows of colour codes are given top to bottom.
    void writeStage(int number, const std::vector<std::vector<int>>& rows, int best);
    // The same with a best line (key "line"): colour codes in tap order.
    void writeStage(int number, const std::vector<std::vector<int>>& rows, int best, const std::vector<int>& line);
    // A stage file with exactly this text (for broken files).
    void writeStageText(int number, const std::string& plistText);

    // Takes the stage's file away (a missing stage).
    void removeStage(int number);

    // Launches GameApp; returns what the launch returned.
    bool launch();
    // The game ends with no goodbye, as a kill ends it, and launches again on the same save
    // and assets, the clock going on from where it was.
    bool relaunch();
    void advance(float seconds) { _runner->advance(seconds); }
    engine::HeadlessRunner& runner() const { return *_runner; }
    void advanceClock(int64_t seconds) { _runner->advanceClock(seconds); }
    int64_t now() const { return _runner->now(); }

    // Makes the stage current and opens its board through the hub's covered switch (1 s).
    GameLayer* openBoard(int stage);

    // Taps the centre of the node's world bounding box.
    void tap(const engine::Node* node);
    void tap(const engine::Vec2& point) { _runner->tap(point); }
    // A key press, then one frame.
    void pressKey(engine::KeyCode key) { _runner->pressKey(key); }
    void pressKey(char character) { _runner->pressKey(engine::keyForCharacter(character)); }

    GameScene* hub() const;
    // The node at the path of tags below the hub, or nullptr.
    engine::Node* hubChild(const std::vector<int>& tags) const;
    // Every node of the running scene, depth first in draw order, that matches.
    std::vector<engine::Node*> findAll(const std::function<bool(const engine::Node*)>& matches) const;
    std::vector<engine::Node*> findByType(const std::string& typeName) const;

    engine::RecordingAudioBackend& audio() const { return _runner->audio(); }
    const std::vector<std::string>& logLines() const { return _runner->logLines(); }
    bool logContains(const std::string& text) const;
    std::string dumpJson() const { return _runner->dumpJson(); }
    // Draws the frame as the player sees it and writes it as a PNG.
    bool shot(const std::string& pngPath) const { return _runner->shot(pngPath); }
    const std::string& saveDirectory() const { return _saveDirectory; }
    // The asset root the game reads: the built-in one, or the fixture root once a stage was written.
    const std::string& assetRoot() const { return _assetRoot; }
    std::string databasePath() const { return _saveDirectory + "/UserDefault.sqlite"; }

private:
    void useFixtureAssets();

    Options _options;
    std::string _tempRoot;
    std::string _saveDirectory;
    std::string _assetRoot;
    std::unique_ptr<engine::HeadlessRunner> _runner;
    std::unique_ptr<GameApp> _app;
};

// Positions in design points compared within a hundredth of a point.
inline bool near(float a, float b, float tolerance = 0.01f) { return a - b <= tolerance && b - a <= tolerance; }
