// A cleared stage's best line through the real game: the target dialog offers it only for a
// stage cleared with fewer than three stars whose file carries a usable line; the board then
// plays it by itself, stops on a tap or a key, and leaves turns, lives and the save untouched.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/platform/RecordingAudioBackend.h"
#include "engine/runtime/KeyCode.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/MenuItemSprite.h"
#include "game/board/BestLine.h"
#include "game/board/BlockSprite.h"
#include "game/board/GameLayer.h"
#include "game/menus/SelectionLayer.h"
#include "game/menus/TargetLayer.h"
#include "game/save/PrivateUserDefault.h"
#include "game/scene/GameScene.h"
#include "tests/game/support/GameHarness.h"

namespace {
using Rows = std::vector<std::vector<int>>;

constexpr int kStage = 7;
// Cleared in three taps, orange, green, orange: three passes of the first orange miss the
// orange block at the start of the third row, which stage 39's fourth pass reaches.
const Rows kFiveByFive = {{1, 2, 2, 2, 2}, {3, 3, 3, 3, 2}, {2, 2, 2, 2, 2}, {3, 3, 3, 3, 3}, {3, 3, 3, 3, 3}};
const std::vector<int> kLine = {2, 3, 2};
const std::vector<std::string> kRegionAfterTap = {"#####....#.####..........", "##########.##############",
                                                  "#########################"};

// From the tap on the button: the cover is opaque and the board built after 0.5 s, the first
// tap of the line comes 1.2 s later and one more every second.
constexpr float kBoardBuilt = 0.5f;
constexpr float kFirstTap = kBoardBuilt + 1.2f;

// key -> value of every row of the save database.
std::map<std::string, long long> savedEntries(const GameHarness& game) {
    std::map<std::string, long long> entries;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(game.databasePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* select = nullptr;
        sqlite3_prepare_v2(db, "SELECT key, value FROM entries", -1, &select, nullptr);
        while (sqlite3_step(select) == SQLITE_ROW) {
            entries[reinterpret_cast<const char*>(sqlite3_column_text(select, 0))] = sqlite3_column_int64(select, 1);
        }
        sqlite3_finalize(select);
    }
    sqlite3_close(db);
    return entries;
}

std::string region(const GameLayer* board) {
    std::string marks;
    for (const BlockSprite* block : board->getBlocks()) marks += block->getIsChecked() ? '#' : '.';
    return marks;
}

engine::Node* bestLineButton(const GameHarness& game) {
    TargetLayer* target = game.hub()->getTargetLayer();
    engine::Node* menu = target ? target->getChildByTag(TargetLayer::kTagBestLineMenu) : nullptr;
    return menu && !menu->getChildren().empty() ? menu->getChildren().front() : nullptr;
}

// A save with stage 7 cleared with the stars, and its target dialog open.
class BestLineGame {
public:
    explicit BestLineGame(int stars, const std::string& language = "en", engine::Size window = {640, 1136})
        : _game({.language = language, .windowPixels = window}) {
        _game.writeStage(kStage, kFiveByFive, static_cast<int>(kLine.size()), kLine);
        PrivateUserDefault::setBestStage(kStage);
        PrivateUserDefault::setCurrentStage(kStage);
        PrivateUserDefault::setStar(kStage, stars);
        PrivateUserDefault::setBestTurns(kStage, 5);
        EXPECT_TRUE(_game.launch());
        openTarget();
    }
    void openTarget() {
        _game.hub()->showTargetLayer(kStage);
        _game.advance(0.6f);
    }
    // Taps the best line button; then runs frames until the given second after that tap.
    void startLine() {
        engine::Node* button = bestLineButton(_game);
        ASSERT_NE(button, nullptr);
        _game.tap(button);
        _elapsed = 0;
    }
    void runUntil(float second) {
        _game.advance(second - _elapsed);
        _elapsed = second;
    }
    GameHarness& game() { return _game; }
    GameLayer* board() const { return _game.hub()->getGameLayer(); }

private:
    GameHarness _game;
    float _elapsed = 0;
};

// Back on the map with the stage's target dialog open again, as before the line was asked for.
void expectBackAtTheTargetDialog(GameHarness& game) {
    EXPECT_EQ(game.hub()->getGameLayer(), nullptr);
    EXPECT_NE(game.hub()->getTargetLayer(), nullptr);
    EXPECT_TRUE(game.hub()->getSelectionLayer()->isVisible());
    EXPECT_EQ(game.hub()->getGameMode(), kGameModeSelection);
    EXPECT_FALSE(game.hub()->isShowingBestLine());
    EXPECT_EQ(game.hub()->getTurnLabel()->getString(), "0");
    EXPECT_EQ(game.hub()->getChildByTag(GameScene::kTagCover)->getOpacity(), 0);
}
}  // namespace

// The board plays the line tap by tap, each tap a second apart, with the header counting its
// taps; the hub counts no turn, the cleared board is never judged, and at the end the player
// is back at the target dialog with the save as it was.
TEST(BestLine, PlaysByItselfCountsNothingAndReturnsToTheTargetDialog) {
    BestLineGame watch(1);
    GameHarness& game = watch.game();
    const std::map<std::string, long long> saved = savedEntries(game);
    game.audio().clear();
    watch.startLine();
    watch.runUntil(kBoardBuilt + 0.1f);
    GameLayer* board = watch.board();
    ASSERT_NE(board, nullptr);
    EXPECT_TRUE(board->isPlayingLine());
    EXPECT_EQ(game.hub()->getTutorialLayer(), nullptr);
    const std::string start = region(board);
    for (int colour = 1; colour <= 5; ++colour) {
        auto* button = static_cast<engine::MenuItem*>(
            board->getChildByTag(GameLayer::kTagButtonMenu)->getChildByTag(GameLayer::kTagFirstButton + colour - 1));
        EXPECT_FALSE(button->isEnabled()) << colour;
    }
    EXPECT_FALSE(game.hub()->mayTouch(TouchGate::Control::SettingsButton));

    watch.runUntil(kFirstTap - 0.1f);
    EXPECT_EQ(region(board), start);
    for (size_t k = 0; k < kLine.size(); ++k) {
        SCOPED_TRACE("tap " + std::to_string(k + 1));
        watch.runUntil(kFirstTap + k + 0.5f);
        EXPECT_EQ(region(board), kRegionAfterTap[k]);
        EXPECT_EQ(board->getBlocks()[0]->getBlockColor(), kLine[k]);
        EXPECT_EQ(game.hub()->getTurnLabel()->getString(), std::to_string(k + 1));
        EXPECT_EQ(game.hub()->getTurn(), 0);
    }
    // The cleared board stays up for a moment and is never judged.
    watch.runUntil(kFirstTap + kLine.size() + 0.2f);
    EXPECT_EQ(watch.board(), board);
    EXPECT_EQ(game.hub()->getClearLayer(), nullptr);

    watch.runUntil(kFirstTap + kLine.size() + 3.0f);
    expectBackAtTheTargetDialog(game);
    EXPECT_EQ(game.hub()->getClearLayer(), nullptr);
    EXPECT_EQ(game.audio().playedEffects(),
              (std::vector<std::string>{"main_se_btn.mp3", "main_se_tap.wav", "main_se_tap.wav", "main_se_tap.wav"}));
    EXPECT_EQ(savedEntries(game), saved);

    // The dialog works as before: play opens the player's own board.
    game.tap(game.hub()->getTargetLayer()->getChildByTag(TargetLayer::kTagMenu)->getChildren().front());
    game.advance(1.1f);
    ASSERT_NE(game.hub()->getGameLayer(), nullptr);
    EXPECT_FALSE(game.hub()->getGameLayer()->isPlayingLine());
    EXPECT_TRUE(game.hub()->mayTouch(TouchGate::Control::ColourButton));
}

struct StopCase {
    std::string name;
    std::string key;   // a key press, or "" for a tap
    engine::Vec2 tap;  // where the tap lands (design points)
};
void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }

class BestLineStop : public testing::TestWithParam<StopCase> {};

// A tap anywhere (a block, a colour button, the settings button) or Esc, Enter or Space stops
// the line at once: no further tap plays, not even under the cover, nothing else opens, and
// the player is back at the target dialog with nothing spent or stored.
TEST_P(BestLineStop, StopsAtOnceAndReturnsToTheTargetDialog) {
    const StopCase& c = GetParam();
    BestLineGame watch(2);
    GameHarness& game = watch.game();
    const std::map<std::string, long long> saved = savedEntries(game);
    watch.startLine();
    // Late in the first tap's second: the board stays up under the cover past the second tap.
    watch.runUntil(kFirstTap + 0.7f);
    GameLayer* board = watch.board();
    ASSERT_NE(board, nullptr);
    ASSERT_EQ(region(board), kRegionAfterTap[0]);
    if (c.key.empty()) {
        game.tap(c.tap);
    } else {
        game.runner().pressKey(c.key == "Escape"  ? engine::KeyCode::ESCAPE
                               : c.key == "Enter" ? engine::KeyCode::ENTER
                                                  : engine::KeyCode::SPACE);
    }
    watch.runUntil(kFirstTap + 1.1f);  // the cover is nearly opaque; the second tap was due
    ASSERT_EQ(watch.board(), board);
    EXPECT_EQ(region(board), kRegionAfterTap[0]);
    EXPECT_EQ(game.hub()->getSettingLayer(), nullptr);
    EXPECT_EQ(game.hub()->getTurn(), 0);
    watch.runUntil(kFirstTap + 2.4f);
    expectBackAtTheTargetDialog(game);
    EXPECT_EQ(game.hub()->getSettingLayer(), nullptr);
    EXPECT_EQ(savedEntries(game), saved);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, BestLineStop,
    testing::Values(StopCase{"TapOnABlock", "", {160, 350}}, StopCase{"TapOnAColourButton", "", {160, 88}},
                    StopCase{"TapOnTheSettingsButton", "", {300, 550}}, StopCase{"TapBelowTheButtons", "", {160, 10}},
                    StopCase{"Escape", "Escape", {}}, StopCase{"Enter", "Enter", {}}, StopCase{"Space", "Space", {}}),
    [](const testing::TestParamInfo<StopCase>& info) { return info.param.name; });

struct EarlyStopCase {
    std::string name;
    float at;          // seconds after the tap on the button
    std::string key;   // a key press, or "" for a tap
    engine::Vec2 tap;  // where the tap lands (design points); a pin's place when pin is set
    bool onPin = false;
};
void PrintTo(const EarlyStopCase& c, std::ostream* out) { *out << c.name; }

class BestLineEarlyStop : public testing::TestWithParam<EarlyStopCase> {};

// A stop during the covered switch to the line's board, before the board is up (the cover
// fading in) or after (fading out), stops the line as well: no tap of it plays, and the player
// is back at the target dialog within the switch back.
TEST_P(BestLineEarlyStop, StopsTheLineDuringTheSwitchToIt) {
    const EarlyStopCase& c = GetParam();
    BestLineGame watch(2);
    GameHarness& game = watch.game();
    const std::map<std::string, long long> saved = savedEntries(game);
    const engine::Node* pin = game.hub()->getSelectionLayer()->getPin(kStage);
    watch.startLine();
    watch.runUntil(c.at);
    ASSERT_TRUE(game.hub()->isShowingBestLine());
    if (!c.key.empty()) {
        game.runner().pressKey(c.key == "Escape" ? engine::KeyCode::ESCAPE : engine::KeyCode::ENTER);
    } else if (c.onPin) {
        game.tap(pin);
    } else {
        game.tap(c.tap);
    }
    watch.runUntil(c.at + 1.05f);
    expectBackAtTheTargetDialog(game);
    EXPECT_EQ(game.hub()->getTurn(), 0);
    EXPECT_EQ(savedEntries(game), saved);
    watch.runUntil(kFirstTap + 4);
    EXPECT_EQ(watch.board(), nullptr) << "the line did not go on";
    EXPECT_NE(game.hub()->getTargetLayer(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Moments, BestLineEarlyStop,
                         testing::Values(EarlyStopCase{"TapWhileTheCoverFadesIn", 0.3f, "", {160, 350}},
                                         EarlyStopCase{"TapOnAPinWhileTheCoverFadesIn", 0.3f, "", {}, true},
                                         EarlyStopCase{"EscapeWhileTheCoverFadesIn", 0.3f, "Escape", {}},
                                         EarlyStopCase{"TapWhileTheCoverFadesOut", 0.7f, "", {160, 350}},
                                         EarlyStopCase{"EscapeWhileTheCoverFadesOut", 0.75f, "Escape", {}},
                                         EarlyStopCase{"EnterWhileTheCoverFadesOut", 0.75f, "Enter", {}}),
                         [](const testing::TestParamInfo<EarlyStopCase>& info) { return info.param.name; });

// W presses the button; while the line plays, further taps and keys start nothing new.
TEST(BestLine, TheKeyWStartsItAndADoubleTapPlaysItOnce) {
    BestLineGame watch(1, "ja");
    GameHarness& game = watch.game();
    game.pressKey('w');
    game.advance(0.05f);
    game.pressKey('w');
    game.tap({160, 120});  // where the button was, as the dialog slides away
    game.advance(kBoardBuilt + 0.2f);
    ASSERT_NE(watch.board(), nullptr);
    EXPECT_TRUE(watch.board()->isPlayingLine());
    EXPECT_EQ(game.findByType("GameLayer").size(), 1u);
    game.advance(kFirstTap + 0.3f - kBoardBuilt - 0.25f);
    EXPECT_EQ(region(watch.board()), kRegionAfterTap[0]);
    std::vector<std::string> texts;
    for (engine::Node* node : game.findByType("Label")) texts.push_back(static_cast<engine::Label*>(node)->getString());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "お手本 ・ タップでとめる"), texts.end());
}

namespace {
struct OfferCase {
    std::string name;
    int stage;
    Rows rows;
    int best;
    int stars;
    std::string lineXml;  // the key "line" as written in the file; "" for none
    std::string logged;   // "" when nothing may be logged about the line
    bool offered;
};
void PrintTo(const OfferCase& c, std::ostream* out) { *out << c.name; }

std::string lineOf(const std::vector<int>& taps) {
    std::string xml = "<key>line</key><array>";
    for (int colour : taps) xml += "<integer>" + std::to_string(colour) + "</integer>";
    return xml + "</array>";
}

std::string stageText(const OfferCase& c) {
    std::string body = "<key>size</key><integer>" + std::to_string(c.rows.size()) + "</integer>";
    int key = 1;
    for (const auto& row : c.rows) {
        for (int colour : row)
            body += "<key>" + std::to_string(key++) + "</key><integer>" + std::to_string(colour) + "</integer>";
    }
    body += "<key>best</key><integer>" + std::to_string(c.best) + "</integer>" + c.lineXml;
    return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>stage_" + std::to_string(c.stage) +
           "</key><dict>" + body + "</dict></dict></plist>";
}

const Rows kThreeByThree = {{1, 2, 2}, {2, 2, 1}, {2, 1, 1}};  // cleared by orange, red

const OfferCase kOfferCases[] = {
    {"OneStar", 7, kFiveByFive, 3, 1, lineOf({2, 3, 2}), "", true},
    {"TwoStars", 7, kFiveByFive, 3, 2, lineOf({2, 3, 2}), "", true},
    {"ThreeStars", 7, kFiveByFive, 3, 3, lineOf({2, 3, 2}), "", false},
    {"NotCleared", 7, kFiveByFive, 3, 0, lineOf({2, 3, 2}), "", false},
    // A file of the first format has no line: it is valid and offers no button.
    {"NoLine", 7, kFiveByFive, 3, 1, "", "", false},
    {"LineNotAnArray", 7, kFiveByFive, 3, 1, "<key>line</key><string>232</string>",
     "7.plist: the key \"line\" holds no array", false},
    {"ShorterThanThePar", 7, kFiveByFive, 3, 1, lineOf({2, 3}), "the line has 2 taps, the par is 3", false},
    {"LongerThanThePar", 7, kFiveByFive, 3, 1, lineOf({2, 3, 2, 1}), "the line has 4 taps, the par is 3", false},
    {"ColourSix", 7, kFiveByFive, 3, 1, lineOf({2, 6, 2}), "the line's tap 2 is \"6\"", false},
    {"InertColour", 7, kFiveByFive, 3, 1, lineOf({0, 3, 2}), "the line's tap 1 is \"0\"", false},
    {"NotAColour", 7, kFiveByFive, 3, 1,
     "<key>line</key><array><integer>2</integer><string>x</string><integer>2</integer></array>",
     "the line's tap 2 is \"x\"", false},
    {"DoesNotClear", 7, kFiveByFive, 3, 1, lineOf({1, 1, 1}), "the line does not clear the board", false},
    {"ClearsBeforeItsEnd", 7, kThreeByThree, 3, 1, lineOf({2, 1, 3}), "clears the board at tap 2 of 3", false},
    // Stage 39's extra passes clear this board in two taps; on any other stage they do not.
    {"TwoTapsOnStage39", 39, kFiveByFive, 2, 1, lineOf({2, 3}), "", true},
    {"TheSameTwoTapsOnStage7", 7, kFiveByFive, 2, 1, lineOf({2, 3}), "the line does not clear the board", false},
};
}  // namespace

class BestLineOffer : public testing::TestWithParam<OfferCase> {};

TEST_P(BestLineOffer, OnlyForAClearedStageShortOfThreeStarsWithAUsableLine) {
    const OfferCase& c = GetParam();
    GameHarness game;
    game.writeStageText(c.stage, stageText(c));
    PrivateUserDefault::setBestStage(c.stage);
    PrivateUserDefault::setCurrentStage(c.stage);
    PrivateUserDefault::setStar(c.stage, c.stars);
    ASSERT_TRUE(game.launch());
    game.hub()->showTargetLayer(c.stage);
    game.advance(0.6f);
    ASSERT_NE(game.hub()->getTargetLayer(), nullptr);
    EXPECT_EQ(bestLineButton(game) != nullptr, c.offered);
    if (!c.offered) {
        // Opened again, the dialog logs nothing more.
        game.hub()->dismissOpenDialog();
        game.advance(0.6f);
        ASSERT_EQ(game.hub()->getTargetLayer(), nullptr);
        game.hub()->showTargetLayer(c.stage);
        game.advance(0.6f);
    }
    const long lines = std::count_if(game.logLines().begin(), game.logLines().end(),
                                     [](const std::string& line) { return line.find("line") != std::string::npos; });
    if (c.logged.empty()) {
        EXPECT_EQ(lines, 0) << "nothing is logged about the line";
    } else {
        EXPECT_TRUE(game.logContains(c.logged)) << c.logged;
        EXPECT_EQ(lines, 1) << "one line per stage";
    }
    // Without the button, W does nothing; with it, W plays the line.
    game.pressKey('w');
    game.advance(1.0f);
    EXPECT_EQ(game.hub()->isShowingBestLine(), c.offered);
    EXPECT_EQ(game.hub()->getTargetLayer() == nullptr, c.offered);
}

INSTANTIATE_TEST_SUITE_P(Files, BestLineOffer, testing::ValuesIn(kOfferCases),
                         [](const testing::TestParamInfo<OfferCase>& info) { return info.param.name; });

// The button sits under the dialog's frame and the fewest turns between the stars and the
// play button: neither covers another element of the dialog, in either language. On a short
// window the button finds room under the frame: the dialog is laid out as it is without it.
TEST(BestLine, TheButtonAndTheFewestTurnsCoverNothingOfTheDialog) {
    for (const auto& [language, window] : {std::pair<const char*, engine::Size>{"en", {640, 1136}},
                                           {"ja", {640, 1136}},
                                           {"en", {640, 700}},
                                           {"ja", {640, 650}}}) {
        SCOPED_TRACE(std::string(language) + " " + std::to_string(static_cast<int>(window.height)));
        const engine::Rect frameWithoutButton = [&, window = window] {
            BestLineGame threeStars(3, "en", window);
            EXPECT_EQ(bestLineButton(threeStars.game()), nullptr);
            return threeStars.game()
                .hub()
                ->getTargetLayer()
                ->getChildByTag(TargetLayer::kTagFrame)
                ->getWorldBoundingBox();
        }();
        BestLineGame watch(1, language, window);
        TargetLayer* target = watch.game().hub()->getTargetLayer();
        ASSERT_NE(target, nullptr);
        const engine::Rect frameWithButton = target->getChildByTag(TargetLayer::kTagFrame)->getWorldBoundingBox();
        EXPECT_NEAR(frameWithButton.getMinY(), frameWithoutButton.getMinY(), 0.01f);
        EXPECT_NEAR(frameWithButton.size.width, frameWithoutButton.size.width, 0.01f);
        EXPECT_NEAR(frameWithButton.size.height, frameWithoutButton.size.height, 0.01f);
        std::vector<std::pair<std::string, engine::Rect>> parts;
        for (engine::Node* child : target->getChildren()) {
            if (child->getTag() == TargetLayer::kTagInput) continue;
            if (auto* label = dynamic_cast<engine::Label*>(child)) {
                parts.emplace_back(label->getString(), child->getWorldBoundingBox());
            } else if (auto* menu = dynamic_cast<engine::Menu*>(child)) {
                parts.emplace_back("menu " + std::to_string(menu->getTag()),
                                   menu->getChildren().front()->getWorldBoundingBox());
            } else if (child->getTag() != TargetLayer::kTagFrame) {
                parts.emplace_back("star", child->getWorldBoundingBox());
            }
        }
        const std::string bestText = std::string(language) == "ja" ? "ベスト 5 ターン" : "Best: 5 turns";
        ASSERT_EQ(std::count_if(parts.begin(), parts.end(), [&](const auto& p) { return p.first == bestText; }), 1);
        const engine::Rect frame = target->getChildByTag(TargetLayer::kTagFrame)->getWorldBoundingBox();
        for (size_t i = 0; i < parts.size(); ++i) {
            for (size_t j = i + 1; j < parts.size(); ++j) {
                EXPECT_FALSE(parts[i].second.intersectsRect(parts[j].second))
                    << parts[i].first << " / " << parts[j].first;
            }
        }
        const engine::Rect button = bestLineButton(watch.game())->getWorldBoundingBox();
        EXPECT_LT(button.getMaxY(), frame.getMinY());
        EXPECT_GT(button.getMinY(), 0);
    }
}

// Every shipped stage file that carries a line carries one the game accepts: the stage tool
// that writes the lines and the game that checks them agree on the rule and the format.
TEST(BestLine, EveryShippedLineIsUsable) {
    GameHarness game;
    ASSERT_TRUE(game.launch());
    int carried = 0;
    for (int stage = 1; stage <= SelectionLayer::kStageCount; ++stage) {
        const engine::ValueMap data = game.hub()->getStage(stage);
        if (!data.count("line")) continue;
        ++carried;
        EXPECT_TRUE(BestLine::read(data, stage).has_value()) << "stage " << stage;
    }
    if (carried == 0) GTEST_SKIP() << "no shipped stage carries a line yet";
}
