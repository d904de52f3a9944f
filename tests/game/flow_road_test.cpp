// The road of a stage through the real game: map pin, target dialog, board, result dialog and
// back to the map, with what the save database holds afterwards.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/platform/RecordingAudioBackend.h"
#include "engine/plugin/HostActivity.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/ScrollView.h"
#include "engine/scene/Sprite.h"
#include "game/board/GameLayer.h"
#include "game/dialogs/ClearLayer.h"
#include "game/menus/SelectionLayer.h"
#include "game/menus/TargetLayer.h"
#include "game/rules/Board.h"
#include "game/rules/Solver.h"
#include "game/save/PrivateUserDefault.h"
#include "game/scene/GameScene.h"
#include "game/scene/TutorialLayer.h"
#include "tests/game/support/GameHarness.h"

namespace {
// Colours count from 1, as the stage files number them. Road::tapColour takes one off to find a
// button, so kGreen is the third button, tagged kTagFirstButton + 2.
constexpr int kRed = 1, kOrange = 2, kGreen = 3, kBlue = 4;

// The stage map's newest pin of a stage: pins laid later sit on top and take the taps.
engine::MenuItemSprite* topPin(GameHarness& game, int stage) {
    // The scroll view is cast without a check, so the map layer and its tagged scroll view must
    // exist: call this only after a successful launch.
    auto* view = static_cast<engine::ScrollView*>(
        game.hub()->getSelectionLayer()->getChildByTag(SelectionLayer::kTagScrollView));
    engine::MenuItemSprite* found = nullptr;
    for (engine::Node* menu : view->getContainer()->getChildByTag(SelectionLayer::kTagStrip)->getChildren()) {
        for (engine::Node* item : menu->getChildren()) {
            // There is no early exit, so the last item carrying the tag wins, which is the one
            // laid last. The result stays null when no menu holds such an item, and tapPin asserts
            // on that.
            if (item->getTag() == stage) found = dynamic_cast<engine::MenuItemSprite*>(item);
        }
    }
    return found;
}

// Depth first, a node's own text before its children's, so the list follows the order of the tree.
// Visibility is not looked at: hidden labels are listed too.
std::vector<std::string> labelTexts(const engine::Node* root) {
    std::vector<std::string> texts;
    if (auto* label = dynamic_cast<const engine::Label*>(root)) texts.push_back(label->getString());
    for (const engine::Node* child : root->getChildren()) {
        for (auto& text : labelTexts(child)) texts.push_back(text);
    }
    return texts;
}

// The whole text must match, so "Level 1" is not found in a label reading "Level 10".
bool hasLabel(const engine::Node* root, const std::string& text) {
    const auto texts = labelTexts(root);
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// An integer row of the save database, read with SQLite itself; -1 when the key is absent.
int storedInt(const GameHarness& game, const std::string& name) {
    // Each call opens its own read-only connection, so a test sees what has been committed to the
    // file and not a value the running game merely holds in memory. A failed open or query also
    // ends in -1, the same answer as an absent key.
    sqlite3* db = nullptr;
    int value = -1;
    if (sqlite3_open_v2(game.databasePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* select = nullptr;
        sqlite3_prepare_v2(db, "SELECT value FROM entries WHERE key = ?1", -1, &select, nullptr);
        // Keys in the file carry a prefix that callers leave out: "BestStage" is looked up as
        // "Tessolin_BestStage".
        const std::string key = "Tessolin_" + name;
        sqlite3_bind_text(select, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(select) == SQLITE_ROW) value = sqlite3_column_int(select, 0);
        // The statement has to be finalized before the connection closes, because sqlite3_close
        // refuses while one is still open.
        sqlite3_finalize(select);
    }
    // This runs after a failed open as well, since SQLite can hand back a handle along with an
    // error and that handle still has to be released.
    sqlite3_close(db);
    return value;
}

int countOf(const std::vector<std::string>& list, const std::string& item) {
    return static_cast<int>(std::count(list.begin(), list.end(), item));
}

// Records what the game asks of the host activity.
struct RecordingHost : engine::HostActivity {
    // The recorder borrows both lists from the test. They must outlive it, so a test takes the
    // recorder out with setInstance(nullptr) before its lists go.
    std::vector<int>* iconAds;
    std::vector<int>* splashes;
    RecordingHost(std::vector<int>* icons, std::vector<int>* splash) : iconAds(icons), splashes(splash) {}
    void showIconAd(int code) override { iconAds->push_back(code); }
    void showAdSplash(int code) override { splashes->push_back(code); }
};

// Drives the screens by taps alone and adds after each tap the game time its animation needs, so
// that the next call finds the next screen in place. It keeps no state but the harness; the calls
// go pin, play, colours, waitForResult, result button.
class Road {
public:
    explicit Road(GameHarness& game) : _game(game) {}

    void tapPin(int stage) {
        engine::MenuItemSprite* pin = topPin(_game, stage);
        // An ASSERT in a helper returns from the helper only and the test runs on, which is why
        // several tests check the target layer again after this call.
        ASSERT_NE(pin, nullptr);
        _game.tap(pin);
        _game.advance(0.6f);
    }
    // The button is found by position, the first child of the dialog's menu, so the target dialog
    // must be open and its menu must keep that order.
    engine::Node* playButton() const {
        return _game.hub()->getTargetLayer()->getChildByTag(TargetLayer::kTagMenu)->getChildren().front();
    }
    void tapPlay() {
        _game.tap(playButton());
        _game.advance(1.1f);  // the cover fades in, the board is built, the cover fades out
    }
    void tapColour(int colour) {
        // The path goes from the hub to the game layer, its button menu and the button. For kBlue,
        // 4, the last tag is kTagFirstButton + 3.
        _game.tap(
            _game.hubChild({GameScene::kTagGame, GameLayer::kTagButtonMenu, GameLayer::kTagFirstButton + colour - 1}));
        _game.advance(0.1f);
    }
    // Runs frames until the result dialog exists; false after 2 s without it.
    bool waitForResult() {
        // The loop steps single frames and stops on the one where the dialog appears, so waits
        // that follow can be counted from its opening. One long advance would lose that moment.
        for (int frame = 0; frame < 120 && !_game.hub()->getClearLayer(); ++frame)
            _game.advance(engine::HeadlessRunner::FRAME);
        return _game.hub()->getClearLayer() != nullptr;
    }
    engine::Node* resultButton(int tag) const {
        return _game.hub()->getClearLayer()->getChildByTag(ClearLayer::kTagMenu)->getChildByTag(tag);
    }
    // Taken by position, as the first child of the menu, while resultButton goes by tag. The tests
    // leave a failed stage through this button.
    engine::Node* backButton() const {
        return _game.hub()->getClearLayer()->getChildByTag(ClearLayer::kTagMenu)->getChildren().front();
    }
    // The 1.5 s cover the closing of the dialog and the change back to the map or to a new board,
    // so callers can check the layers straight away.
    void tapAndSettle(engine::Node* node) {
        _game.tap(node);
        _game.advance(1.5f);
    }

private:
    GameHarness& _game;
};

// The moves that clear the stage in exactly its par: the stage tool's exact solver on the
// stage file the game uses.
std::vector<int> parMoves(GameHarness& game, int stage) {
    const engine::ValueMap data = game.hub()->getStage(stage);
    const int n = data.at("size").asInt();
    std::vector<std::uint8_t> colours;
    // The cells are stored under the text keys "1" to "n*n": a stage of size 2 has "1", "2", "3"
    // and "4". A missing key throws from at() and fails the test.
    for (int i = 1; i <= n * n; ++i) colours.push_back(static_cast<std::uint8_t>(data.at(std::to_string(i)).asInt()));
    const Board board(n, std::move(colours));
    const Solution solution = Solver(board, stage).solve();
    // This checks the stage file as well: its "best" must equal the solver's count. A mismatch is
    // reported but the moves are still returned and played, and a par that is too low then costs
    // stars.
    EXPECT_EQ(solution.taps, data.at("best").asInt()) << "stage " << stage;
    return solution.colours;
}

// Stage 1 needs this path because its help overlay takes the first taps and its guide accepts a
// fixed order of colours. Call it right after tapPlay, since the overlay's age below is counted
// from there.
void playGuidedFirstStage(GameHarness& game, Road& road) {
    // The help overlay, built 0.6 s ago, ignores taps for its first 2 s.
    ASSERT_NE(game.hub()->getTutorialLayer(), nullptr);
    // This tap comes while the overlay is about 0.6 s old and must change nothing. The same tap at
    // 2.2 s closes it.
    game.tap({160, 420});
    game.advance(0.3f);
    ASSERT_NE(game.hub()->getTutorialLayer(), nullptr);
    game.advance(1.3f);  // the overlay is 2.2 s old
    game.tap({160, 420});
    game.advance(0.3f);
    ASSERT_EQ(game.hub()->getTutorialLayer(), nullptr);
    game.advance(0.5f);
    // Only the guided button presses, one at a time.
    road.tapColour(kRed);
    // Red is not the first guided colour, so the press must not count as a turn. The guided order
    // starts with green.
    EXPECT_EQ(game.hub()->getTurn(), 0);
    const int guided[] = {kGreen, kBlue, kOrange, kRed, kGreen};
    for (int colour : guided) {
        road.tapColour(colour);
        game.advance(1.0f);
    }
    // Five accepted taps make five turns; the red one refused before them is not among them.
    EXPECT_EQ(game.hub()->getTurn(), 5);
}
}  // namespace

// Nothing is written to the save before launch, so the stage, stars and unlocked pin checked here
// all come from this one clear.
TEST(StageRoad, FirstStageFromAFreshSaveToPinTwo) {
    GameHarness game;
    ASSERT_TRUE(game.launch());
    game.advance(0.5f);
    Road road(game);
    road.tapPin(1);
    TargetLayer* target = game.hub()->getTargetLayer();
    ASSERT_NE(target, nullptr);
    EXPECT_TRUE(hasLabel(target, "Level 1"));
    EXPECT_TRUE(hasLabel(target, "Aim to 7 turn"));
    road.tapPlay();
    ASSERT_NE(game.hub()->getGameLayer(), nullptr);

    playGuidedFirstStage(game, road);
    ASSERT_TRUE(road.waitForResult());
    // Earlier sounds are dropped when the dialog opens, so the count below covers the result
    // alone: one star sound for each of the three stars.
    game.audio().clear();
    game.advance(2.0f);
    ClearLayer* result = game.hub()->getClearLayer();
    EXPECT_EQ(result->getStarCount(), 3);
    EXPECT_EQ(countOf(game.audio().playedEffects(), "main_se_star.mp3"), 3);
    EXPECT_EQ(storedInt(game, "BestStage"), 1);
    EXPECT_EQ(storedInt(game, "StarWithStage1"), 3);

    road.tapAndSettle(road.resultButton(ClearLayer::kTagNext));
    EXPECT_EQ(game.hub()->getClearLayer(), nullptr);
    EXPECT_EQ(game.hub()->getGameLayer(), nullptr);
    engine::MenuItemSprite* pin2 = topPin(game, 2);
    EXPECT_TRUE(pin2->isEnabled());
    EXPECT_EQ(static_cast<engine::Sprite*>(pin2->getNormalImage())->getSpriteFrameName(), "select_stage_unlocked.png");
    // The save is read again after the dialog has closed, to show that Next leaves the best stage
    // and the stars alone and moves CurrentStage on to 2.
    EXPECT_EQ(storedInt(game, "BestStage"), 1);
    EXPECT_EQ(storedInt(game, "StarWithStage1"), 3);
    EXPECT_EQ(storedInt(game, "CurrentStage"), 2);
}

class ThreeStagesByTaps : public testing::TestWithParam<const char*> {};

TEST_P(ThreeStagesByTaps, EndWithThreeStarsOnTheMapAndInTheSave) {
    GameHarness game({.language = GetParam()});
    ASSERT_TRUE(game.launch());
    game.advance(0.5f);
    Road road(game);
    const bool japanese = std::string(GetParam()) == "ja";
    for (int stage = 1; stage <= 3; ++stage) {
        road.tapPin(stage);
        ASSERT_NE(game.hub()->getTargetLayer(), nullptr) << "stage " << stage;
        EXPECT_TRUE(hasLabel(game.hub()->getTargetLayer(), (japanese ? "レベル " : "Level ") + std::to_string(stage)));
        road.tapPlay();
        // Stage 1 accepts only its guided taps, so the solver's moves serve for stages 2 and 3,
        // where reaching the par exactly earns three stars.
        if (stage == 1) {
            playGuidedFirstStage(game, road);
        } else {
            for (int colour : parMoves(game, stage)) road.tapColour(colour);
        }
        ASSERT_TRUE(road.waitForResult()) << "stage " << stage;
        game.advance(2.0f);
        EXPECT_EQ(game.hub()->getClearLayer()->getStarCount(), 3);
        road.tapAndSettle(road.resultButton(ClearLayer::kTagNext));
    }
    for (int stage = 1; stage <= 3; ++stage) {
        EXPECT_EQ(storedInt(game, "StarWithStage" + std::to_string(stage)), 3);
        // A star belongs to a stage when its parent is a menu item tagged with that stage. The
        // type is checked too, because a tag is a bare number that a node of another kind may
        // share.
        const auto stars = game.findAll([&](const engine::Node* node) {
            const auto* sprite = dynamic_cast<const engine::Sprite*>(node);
            return sprite && node->getParent() && node->getParent()->getTag() == stage &&
                   dynamic_cast<const engine::MenuItemSprite*>(node->getParent()) &&
                   sprite->getSpriteFrameName() == "select_star_3.png";
        });
        EXPECT_FALSE(stars.empty()) << "stage " << stage;
    }
    EXPECT_EQ(storedInt(game, "BestStage"), 3);
    // Next after stage 3 moves the current stage to 4, while the best stage stays at the last one
    // cleared, 3.
    EXPECT_EQ(storedInt(game, "CurrentStage"), 4);
    EXPECT_TRUE(topPin(game, 4)->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Languages, ThreeStagesByTaps, testing::Values("en", "ja"));

// A 2 x 2 board cleared by orange then red; green and blue taps before them add turns only.
const std::vector<std::vector<int>> kTwoMoveBoard = {{kRed, kOrange}, {kOrange, kRed}};

// With 5 turns the taps are green, blue, green, orange, red. Green and blue alternate so that no
// tap repeats the colour before it. The count must be 2 or more, since the two clearing taps are
// made in any case.
void playTurns(Road& road, int turns) {
    for (int wasted = 0; wasted < turns - 2; ++wasted) road.tapColour(wasted % 2 == 0 ? kGreen : kBlue);
    road.tapColour(kOrange);
    road.tapColour(kRed);
}

struct VerdictCase {
    int turns;
    int stars;  // 0: failure
    int livesBefore;
    int livesAfter;
    // Whether the failure writes a new LifeTime. In the cases below the loss from 5 lives to 4
    // does, while the loss from 3 to 2 keeps the period that was already running.
    bool clockStarts;
};
// GoogleTest picks this up by its name and signature and prints the case in words when a check
// fails, instead of its raw bytes.
void PrintTo(const VerdictCase& c, std::ostream* out) {
    *out << c.turns << " turns with " << c.livesBefore << " lives";
}

class Verdicts : public testing::TestWithParam<VerdictCase> {};

TEST_P(Verdicts, JudgeAgainstAParOfTen) {
    const VerdictCase c = GetParam();
    constexpr int kStage = 4;
    GameHarness game;
    // The stage file and the save are prepared before launch. A best stage of 3 is what opens the
    // pin of stage 4.
    game.writeStage(kStage, kTwoMoveBoard, 10);
    PrivateUserDefault::setBestStage(kStage - 1);
    PrivateUserDefault::setLife(c.livesBefore);
    // A regeneration period that began at launch: no life comes back during the test.
    PrivateUserDefault::setLifeTime(static_cast<int>(GameHarness::Options{}.epoch));
    ASSERT_TRUE(game.launch());
    game.advance(0.5f);
    Road road(game);
    road.tapPin(kStage);
    road.tapPlay();
    playTurns(road, c.turns);
    // Makes sure every wasted tap was counted. Without it a dropped tap would show up later as a
    // wrong number of stars.
    ASSERT_EQ(game.hub()->getTurn(), c.turns);
    ASSERT_TRUE(road.waitForResult());
    const int openedAt = static_cast<int>(game.now());
    game.advance(2.2f);
    ClearLayer* result = game.hub()->getClearLayer();
    EXPECT_EQ(result->getStarCount(), c.stars);
    // The result header, down over the turn counter, shows the turns: a finish ribbon only after a clear.
    auto* header = static_cast<engine::Sprite*>(game.hub()->getChildByTag(GameScene::kTagResultHeader));
    EXPECT_EQ(header->getSpriteFrameName(), c.stars == 0 ? "ending_header_fail.png" : "ending_header.png");
    // The whole list is compared, so a second label left in the header would fail here as well as
    // a wrong count.
    EXPECT_EQ(labelTexts(header), std::vector<std::string>{std::to_string(c.turns) + " turns"});
    // After 2.2 s the header's top edge must meet the top of the window, which shows that its
    // slide down has finished.
    EXPECT_NEAR(header->getWorldBoundingBox().getMaxY(), engine::Director::getInstance()->getWinSize().height, 0.01f);
    EXPECT_EQ(storedInt(game, "CurrentLife"), c.livesAfter);
    if (c.clockStarts) {
        // The clock must start when the dialog opens. One second of slack covers the cut to whole
        // seconds on both sides.
        EXPECT_NEAR(storedInt(game, "LifeTime"), openedAt, 1);
    } else {
        EXPECT_EQ(storedInt(game, "LifeTime"), static_cast<int>(GameHarness::Options{}.epoch));
    }
    if (c.stars == 0) {
        EXPECT_TRUE(hasLabel(result, "Level 4 fail"));
        // Twelve is the par of 10 plus 2, the last count that still earns a star. The 13 turns of
        // the failing cases are one too many.
        EXPECT_TRUE(hasLabel(result, "Aim to 12 turn"));
        EXPECT_TRUE(hasLabel(result, "Life -1!"));
        EXPECT_EQ(storedInt(game, "BestStage"), kStage - 1);
        // The -1 means the key is absent: a failure writes neither stars nor turns for the stage,
        // and the best stage stays at 3.
        EXPECT_EQ(storedInt(game, "StarWithStage4"), -1);
        EXPECT_EQ(storedInt(game, "BestTurnsWithStage4"), -1);
        road.tapAndSettle(road.backButton());
    } else {
        EXPECT_EQ(storedInt(game, "BestStage"), kStage);
        EXPECT_EQ(storedInt(game, "StarWithStage4"), c.stars);
        EXPECT_EQ(storedInt(game, "BestTurnsWithStage4"), c.turns);
        EXPECT_EQ(countOf(game.audio().playedEffects(), "main_se_star.mp3"), c.stars);
        auto* next = static_cast<engine::MenuItem*>(road.resultButton(ClearLayer::kTagNext));
        EXPECT_TRUE(next->isEnabled());
        EXPECT_EQ(next->getOpacity(), 255);
        road.tapAndSettle(next);
    }
    EXPECT_EQ(game.hub()->getClearLayer(), nullptr);
    EXPECT_EQ(game.hub()->getGameLayer(), nullptr);
}

// With a par of 10, 10 turns give three stars, 11 two, 12 one and 13 none. Only the failing cases
// cost a life.
INSTANTIATE_TEST_SUITE_P(ParTen, Verdicts,
                         testing::Values(VerdictCase{10, 3, 5, 5, false}, VerdictCase{11, 2, 5, 5, false},
                                         VerdictCase{12, 1, 5, 5, false}, VerdictCase{13, 0, 5, 4, true},
                                         VerdictCase{13, 0, 3, 2, false},
                                         // Fewer turns than the par beat it: three stars.
                                         VerdictCase{9, 3, 5, 5, false}));

struct BestTurnsCase {
    int stored;  // 0: none yet
    int turns;
    // What the save holds afterwards, with 0 standing for no entry. The test turns that into the
    // -1 storedInt gives for an absent key.
    int kept;
    std::string shown;  // on the target dialog afterwards; "" for none
};
void PrintTo(const BestTurnsCase& c, std::ostream* out) { *out << c.turns << " turns over " << c.stored; }

class BestTurnsKept : public testing::TestWithParam<BestTurnsCase> {};

// A clear keeps the fewest turns the stage was ever cleared in, beside its stars; a failure
// keeps nothing. The stage's target dialog shows them once there are any.
TEST_P(BestTurnsKept, AreTheFewestOfEveryClear) {
    const BestTurnsCase c = GetParam();
    constexpr int kStage = 4;
    GameHarness game;
    game.writeStage(kStage, kTwoMoveBoard, 10);
    PrivateUserDefault::setBestStage(kStage);
    // An earlier clear is laid down as turns and a star together. With 0 stored neither key is
    // written, as for a stage never cleared.
    if (c.stored > 0) {
        PrivateUserDefault::setBestTurns(kStage, c.stored);
        PrivateUserDefault::setStar(kStage, 1);
    }
    ASSERT_TRUE(game.launch());
    game.advance(0.5f);
    Road road(game);
    road.tapPin(kStage);
    road.tapPlay();
    playTurns(road, c.turns);
    ASSERT_TRUE(road.waitForResult());
    game.advance(2.2f);
    EXPECT_EQ(storedInt(game, "BestTurnsWithStage4"), c.kept ? c.kept : -1);
    // Above 12 turns, par 10 plus 2, the result is a failure and is left through the back button.
    road.tapAndSettle(c.turns > 12 ? road.backButton() : road.resultButton(ClearLayer::kTagNext));
    ASSERT_EQ(game.hub()->getGameLayer(), nullptr);
    road.tapPin(kStage);
    ASSERT_NE(game.hub()->getTargetLayer(), nullptr);
    const std::vector<std::string> texts = labelTexts(game.hub()->getTargetLayer());
    // Any label starting with "Best" must read exactly as expected. When nothing should be shown
    // the expected text is empty, so any such label fails here.
    for (const std::string& text : texts) {
        if (text.rfind("Best", 0) == 0) {
            EXPECT_EQ(text, c.shown);
        }
    }
    EXPECT_EQ(countOf(texts, c.shown), c.shown.empty() ? 0 : 1);
}

// The limits are 10 and 12 for a par of 10. A stored 7 shows as 10 and a stored 40 as 12, yet
// after a failure the file still holds 7 or 40. A clear in 11 turns replaces the 40.
INSTANTIATE_TEST_SUITE_P(ParTen, BestTurnsKept,
                         testing::Values(BestTurnsCase{0, 12, 12, "Best: 12 turns"},
                                         BestTurnsCase{11, 12, 11, "Best: 11 turns"},
                                         BestTurnsCase{11, 10, 10, "Best: 10 turns"},
                                         BestTurnsCase{11, 13, 11, "Best: 11 turns"}, BestTurnsCase{0, 13, 0, ""},
                                         // A stored count outside the par's range is read inside it.
                                         BestTurnsCase{7, 13, 7, "Best: 10 turns"},
                                         BestTurnsCase{40, 13, 40, "Best: 12 turns"},
                                         BestTurnsCase{40, 11, 11, "Best: 11 turns"}));

// In Japanese the result header reads "N ターン"; the next result writes its own turns.
TEST(StageRoad, TheResultHeaderShowsTheTurnsOfEachResultInJapanese) {
    constexpr int kStage = 4;
    GameHarness game({.language = "ja"});
    game.writeStage(kStage, kTwoMoveBoard, 2);
    PrivateUserDefault::setBestStage(kStage);
    ASSERT_TRUE(game.launch());
    game.advance(0.5f);
    Road road(game);
    // Fetched once, before the loop, because the same header node serves both results. Text left
    // from the first would still be there in the second.
    auto* header = static_cast<engine::Sprite*>(game.hub()->getChildByTag(GameScene::kTagResultHeader));
    // Against a par of 2, two turns are a clear and five, par plus 3, a failure, so both header
    // frames are seen.
    for (int turns : {2, 5}) {
        road.tapPin(kStage);
        road.tapPlay();
        playTurns(road, turns);
        ASSERT_TRUE(road.waitForResult());
        game.advance(2.2f);
        EXPECT_EQ(labelTexts(header), std::vector<std::string>{std::to_string(turns) + " ターン"});
        EXPECT_EQ(header->getSpriteFrameName(), turns == 2 ? "ending_header.png" : "ending_header_fail.png");
        road.tapAndSettle(turns == 2 ? road.resultButton(ClearLayer::kTagNext) : road.backButton());
    }
}

TEST(StageRoad, LastLifeSpentLeadsToTheRefillDialogAfterTheResultCloses) {
    constexpr int kStage = 2;
    GameHarness game;
    // The par of 1 is lower than the board's two needed moves, so four taps clear the board and
    // still come out as a failure.
    game.writeStage(kStage, kTwoMoveBoard, 1);
    PrivateUserDefault::setBestStage(1);
    PrivateUserDefault::setLife(1);
    PrivateUserDefault::setLifeTime(static_cast<int>(GameHarness::Options{}.epoch));
    ASSERT_TRUE(game.launch());
    game.advance(0.5f);
    Road road(game);
    road.tapPin(kStage);
    road.tapPlay();
    playTurns(road, 4);  // par + 3
    ASSERT_TRUE(road.waitForResult());
    game.advance(1.0f);
    EXPECT_TRUE(hasLabel(game.hub()->getClearLayer(), "Level 2 fail"));
    EXPECT_EQ(storedInt(game, "CurrentLife"), 0);
    // A plain tap and not tapAndSettle, whose 1.5 s would run past the gap between the two dialogs
    // that is checked next.
    game.tap(road.backButton());
    game.advance(0.5f);
    EXPECT_EQ(game.hub()->getClearLayer(), nullptr);
    EXPECT_EQ(game.hub()->getIAPLayer(), nullptr);
    // At 0.5 s the result is gone and no refill dialog is up; at 1.1 s it must be.
    game.advance(0.6f);
    EXPECT_NE(game.hub()->getIAPLayer(), nullptr);
}

TEST(StageRoad, PinsIgnoreTapsWithNoLifeLeft) {
    GameHarness game;
    PrivateUserDefault::setLife(0);
    ASSERT_TRUE(game.launch());
    game.advance(0.1f);
    // Clears what the launch played, so the count at the end concerns the tap on the pin alone.
    game.audio().clear();
    game.tap(topPin(game, 1));  // before the refill dialog drops in
    game.advance(0.2f);
    EXPECT_EQ(game.hub()->getTargetLayer(), nullptr);
    EXPECT_EQ(countOf(game.audio().playedEffects(), "main_se_btn.mp3"), 0);
}

class SplashAfterClear : public testing::TestWithParam<int> {};

TEST_P(SplashAfterClear, FromStageSixOnAndIconAdsFollowTheDialog) {
    const int stage = GetParam();
    // Declared ahead of the harness, so both lists are destroyed after it.
    std::vector<int> iconAds, splashes;
    GameHarness game;
    game.writeStage(stage, kTwoMoveBoard, 2);
    PrivateUserDefault::setBestStage(stage - 1);
    ASSERT_TRUE(game.launch());
    engine::HostActivity::setInstance(std::make_unique<RecordingHost>(&iconAds, &splashes));
    game.advance(0.5f);
    Road road(game);
    road.tapPin(stage);
    road.tapPlay();
    playTurns(road, 2);
    // Requests made on the way to the board are dropped, so the list checked next holds only what
    // the result dialog asked for.
    iconAds.clear();
    ASSERT_TRUE(road.waitForResult());
    game.advance(0.5f);
    EXPECT_EQ(iconAds, std::vector<int>{2});
    // showButton comes 1.55 s after the dialog opens; the splash request 0.54 to 0.63 s later.
    game.advance(1.55f + 0.53f - 0.5f);
    // This is 2.08 s after the opening, just short of the earliest moment for the request, 1.55 +
    // 0.54 = 2.09 s.
    EXPECT_TRUE(splashes.empty());
    // Now 2.20 s have passed, beyond the latest moment, 1.55 + 0.63 = 2.18 s, so a missing request
    // is really missing.
    game.advance(0.12f);
    EXPECT_EQ(splashes, stage >= 6 ? std::vector<int>{3} : std::vector<int>{});
    road.tapAndSettle(road.resultButton(ClearLayer::kTagNext));
    EXPECT_EQ(iconAds.back(), 0);
    engine::HostActivity::setInstance(nullptr);
}

// 5 and 6 sit on either side of the limit: the first must bring no splash, the second exactly one.
INSTANTIATE_TEST_SUITE_P(Stages, SplashAfterClear, testing::Values(5, 6));

TEST(StageRoad, RetryRebuildsTheSameStageAndTwoQuickTapsCloseOnce) {
    constexpr int kStage = 2;
    GameHarness game;
    game.writeStage(kStage, kTwoMoveBoard, 2);
    PrivateUserDefault::setBestStage(1);
    ASSERT_TRUE(game.launch());
    game.advance(0.5f);
    Road road(game);
    road.tapPin(kStage);
    road.tapPlay();
    playTurns(road, 3);
    ASSERT_TRUE(road.waitForResult());
    game.advance(2.0f);
    game.audio().clear();
    engine::Node* retry = road.resultButton(ClearLayer::kTagRetry);
    game.tap(retry);
    // No time is advanced by the test between the two taps. The second must be ignored, so one
    // button sound is heard and one new board is built.
    game.tap(retry);
    game.advance(1.5f);
    EXPECT_EQ(countOf(game.audio().playedEffects(), "main_se_btn.mp3"), 1);
    EXPECT_EQ(game.hub()->getClearLayer(), nullptr);
    ASSERT_NE(game.hub()->getGameLayer(), nullptr);
    EXPECT_EQ(game.hub()->getTurn(), 0);
    EXPECT_EQ(storedInt(game, "CurrentStage"), kStage);
    // Three turns on a par of 2 earned two stars, and the retry must leave them in the save.
    EXPECT_EQ(storedInt(game, "StarWithStage2"), 2);
    EXPECT_TRUE(game.hub()->getIsReplyOldLvl());
}

// Another program holds the save's write lock (the sqlite3 shell with BEGIN EXCLUSIVE left open)
// while two stages are cleared: each clear counts at once, the next stage opens on the map, and
// it all reaches the file once the lock goes.
TEST(Road, ClearsWhileAnotherProgramHoldsTheSaveCountAndReachTheFileWhenItLetsGo) {
    GameHarness game;
    for (int stage : {4, 5}) game.writeStage(stage, kTwoMoveBoard, 2);
    PrivateUserDefault::setBestStage(3);
    ASSERT_TRUE(game.launch());
    game.advance(0.5f);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(game.databasePath().c_str(), &other), SQLITE_OK);
    // The lock is taken after launch, once the game has opened its save, and stays until the
    // ROLLBACK below. No write of the game can reach the file in between.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    Road road(game);
    for (int stage : {4, 5}) {
        SCOPED_TRACE(stage);
        road.tapPin(stage);
        // For stage 5 this is the proof that the clear of stage 4 counted while it could not yet
        // be written.
        ASSERT_NE(game.hub()->getTargetLayer(), nullptr) << "the pin is locked";
        road.tapPlay();
        playTurns(road, 2);
        ASSERT_TRUE(road.waitForResult());
        game.advance(2.2f);
        EXPECT_EQ(game.hub()->getClearLayer()->getStarCount(), 3);
        road.tapAndSettle(road.resultButton(ClearLayer::kTagNext));
        // Asked of PrivateUserDefault and not of the file, which cannot have these values while
        // the lock is held.
        EXPECT_EQ(PrivateUserDefault::getBestStage(), stage);
        EXPECT_EQ(PrivateUserDefault::getCurrentStage(), stage + 1);
    }
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // Gives the game time to write what it has been holding back. Only then is the file itself
    // read.
    game.advance(1.1f);
    EXPECT_EQ(storedInt(game, "BestStage"), 5);
    EXPECT_EQ(storedInt(game, "CurrentStage"), 6);
    EXPECT_EQ(storedInt(game, "StarWithStage4"), 3);
    EXPECT_EQ(storedInt(game, "StarWithStage5"), 3);
}
