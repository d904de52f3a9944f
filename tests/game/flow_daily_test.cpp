// The day's puzzle played through the game: the map's button, its dialog, the board made from
// the date, the result with its streaks and share text, no life spent, and a play killed in
// the middle coming back at launch.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/Log.h"
#include "engine/plugin/HostActivity.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/MenuItemSprite.h"
#include "game/app/GameApp.h"
#include "game/board/GameLayer.h"
#include "game/dialogs/DailyResultLayer.h"
#include "game/menus/DailyLayer.h"
#include "game/menus/SelectionLayer.h"
#include "game/menus/SettingLayer.h"
#include "game/rules/DailyPuzzle.h"
#include "game/rules/DailyShare.h"
#include "game/rules/LifeRules.h"
#include "game/save/DailyProgress.h"
#include "game/save/PrivateUserDefault.h"
#include "game/scene/GameScene.h"
#include "game/scene/NotificationLayer.h"
#include "headless/HeadlessRunner.h"
#include "tests/game/support/GameHarness.h"

namespace fs = std::filesystem;

namespace {

// Together with kSunday this fixes the day for the whole suite: the clock starts from this epoch,
// while puzzles and stored results are looked up by kSunday, so both must name the same date.
constexpr int64_t kSundayMorning = 1798970400;  // 2027-01-03 10:00 UTC
constexpr int64_t kDay = 86400;
constexpr float kDropIn = 0.6f;   // a dialog has come to rest
constexpr float kSwitch = 1.1f;   // a covered switch is over
constexpr float kGrowth = 0.8f;   // a tap's growth has finished
constexpr float kJudging = 0.5f;  // from the clearing move to the result dialog
const CalendarDate kSunday = *CalendarDate::parse("2027-01-03");

// The local calendar day is the one the tests name.
struct UtcZone {
    // tzset makes the C library take up the new TZ. The midnight test needs it: in a zone east of
    // UTC, 23:59 UTC on Sunday is already Monday.
    UtcZone() {
        setenv("TZ", "UTC", 1);
        tzset();
    }
};

// Records each shared text in the test's own vector. The host doesn't own that vector, so it must
// be taken out of HostActivity before the vector goes out of scope.
struct SharingHost : engine::HostActivity {
    explicit SharingHost(std::vector<std::string>* texts) : shared(texts) {}
    void launchTwitter(const std::string& text) override { shared->push_back(text); }
    std::vector<std::string>* shared;
};

// Drives one launched game by real taps. Each helper that taps also runs the frames its animation
// needs, so the next step meets a screen at rest. A play goes openBoard, tapColours or
// clearClumsily, result, then backToMap.
class DailyGame {
public:
    explicit DailyGame(int64_t epoch = kSundayMorning) : game(options(epoch)) {
        EXPECT_TRUE(game.launch());
        game.advance(0.5f);
    }

    GameScene* hub() const { return game.hub(); }

    DailyLayer* openDialog() {
        game.tap(hub()->getSelectionLayer()->getDailyButton());
        game.advance(kDropIn);
        return hub()->getDailyLayer();
    }

    // Opens a day's puzzle from the dialog: today's, or one of the past week's.
    GameLayer* openBoard(int daysAgo = 0) {
        // A dialog that did not open gives nullptr here instead of a crash, so the test's own
        // ASSERT can report it.
        DailyLayer* dialog = openDialog();
        if (!dialog) return nullptr;
        game.tap(daysAgo == 0 ? dialog->getMainButton() : dialog->getPastDayButton(daysAgo));
        game.advance(kSwitch);
        return hub()->getGameLayer();
    }

    void tapColours(const std::vector<int>& colours) {
        // The board's button is looked up afresh for each colour, and the region's growth ends
        // before the next tap.
        for (int colour : colours) {
            game.tap(hub()->getGameLayer()->getColourButton(colour));
            game.advance(kGrowth);
        }
    }

    // Taps red, orange, ... in turn until the board is one colour: far more turns than par.
    void clearClumsily() {
        // The colour runs 1, 2, 3, 4, 5 and then 5 % 5 + 1 = 1 again. The board is asked before
        // each tap, so the clearing tap is the last one and no tap falls on the result dialog.
        for (int colour = 1; !hub()->getGameLayer()->getPlay().isCleared(); colour = colour % 5 + 1) {
            tapColours({colour});
        }
    }

    // Must follow the clearing tap: it waits 0.5 s for the judging and 0.6 s for the dialog to
    // drop in. backToMap reads the dialog without a null check, so tests call this first even when
    // they ignore what it returns.
    DailyResultLayer* result() {
        game.advance(kJudging + kDropIn);
        return hub()->getDailyResultLayer();
    }

    void backToMap() {
        game.tap(hub()->getDailyResultLayer()->getMainButton());
        game.advance(kSwitch);
    }

    // Declared before the game because members are built in this order: the zone has to be set
    // before the game first reads the date.
    UtcZone zone;
    GameHarness game;

private:
    // Static, since it runs in the initializer list while the game member is still to be built.
    // Only the epoch differs from the harness defaults.
    static GameHarness::Options options(int64_t epoch) {
        GameHarness::Options o;
        o.epoch = epoch;
        return o;
    }
};

// Makes the expected puzzle again from the date, so no board or line is written out in the tests.
Stage puzzleOf(const CalendarDate& day) { return *DailyPuzzle::forDate(day); }

TEST(DailyPuzzle, TheBoardIsTheDaysPuzzleAndItsLineEarnsThreeStarsWithoutTouchingTheStages) {
    DailyGame daily;
    const Stage puzzle = puzzleOf(kSunday);
    GameLayer* board = daily.openBoard();
    ASSERT_NE(board, nullptr);
    const Play& play = board->getPlay();
    ASSERT_EQ(play.size(), puzzle.board.size());
    for (int i = 0; i < puzzle.board.cellCount(); ++i) {
        // Cells already in the player's region become -1 on both sides and so drop out of the
        // comparison. All others must show the puzzle's colour.
        ASSERT_EQ(play.inRegion(i) ? -1 : play.colourAt(i), play.inRegion(i) ? -1 : puzzle.board.colourAt(i)) << i;
    }
    EXPECT_FALSE(board->isGuided());
    EXPECT_EQ(daily.hub()->getTutorialLayer(), nullptr);

    daily.tapColours(puzzle.line);
    DailyResultLayer* result = daily.result();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(daily.hub()->getClearLayer(), nullptr);
    const auto stored = DailyProgress::resultOf(kSunday);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->turns, puzzle.best);
    EXPECT_EQ(stored->stars, 3);
    EXPECT_EQ(DailyProgress::streaks().played, 1);
    EXPECT_EQ(PrivateUserDefault::getLife(), 5);
    EXPECT_EQ(PrivateUserDefault::getBestStage(), 0);
    EXPECT_EQ(PrivateUserDefault::getCurrentStage(), 1);
    EXPECT_EQ(PrivateUserDefault::getPlayStage(), 0);  // nothing left to resume

    daily.backToMap();
    EXPECT_EQ(daily.hub()->getGameLayer(), nullptr);
    EXPECT_TRUE(daily.hub()->getSelectionLayer()->isVisible());
}

TEST(DailyPuzzle, AFailureOrAGiveUpCostsNoLifeAndLaterPlaysArePractice) {
    DailyGame daily;
    // With a single life left, one taken would show as 0. The stamp below keeps a life regained by
    // the clock from hiding such a loss.
    PrivateUserDefault::setLife(1);
    PrivateUserDefault::setLifeTime(LifeRules::stamp(daily.game.now()));  // the next life in ten minutes
    daily.openBoard();
    daily.clearClumsily();
    ASSERT_NE(daily.result(), nullptr);
    EXPECT_EQ(DailyProgress::resultOf(kSunday)->stars, 0);
    EXPECT_EQ(PrivateUserDefault::getLife(), 1);
    daily.backToMap();
    EXPECT_EQ(daily.hub()->getIAPLayer(), nullptr);

    // Played again with its line: three stars shown, the counted failure kept.
    daily.openBoard();
    daily.tapColours(puzzleOf(kSunday).line);
    ASSERT_NE(daily.result(), nullptr);
    EXPECT_EQ(DailyProgress::resultOf(kSunday)->stars, 0);
    daily.backToMap();

    // Given up through the settings: no life goes, and no play is left to resume.
    daily.openBoard();
    // One tap starts the play without finishing it, so there is something to give up and something
    // that could wrongly be resumed.
    daily.tapColours({puzzleOf(kSunday).line.front()});
    daily.game.tap(daily.hub()->getChildByTag(GameScene::kTagHeaderMenu)->getChildren().front());
    daily.game.advance(kDropIn);
    ASSERT_NE(daily.hub()->getSettingLayer(), nullptr);
    daily.game.tap(daily.game.hubChild({GameScene::kTagSetting, SettingLayer::kTagMenu})->getChildren().at(1));
    daily.game.advance(kDropIn);
    NotificationLayer* giveUp = daily.hub()->getNotifyLayer();
    ASSERT_NE(giveUp, nullptr);
    daily.game.tap(giveUp->getMainButton());
    daily.game.advance(kSwitch + kDropIn);
    EXPECT_EQ(daily.hub()->getGameLayer(), nullptr);
    EXPECT_EQ(PrivateUserDefault::getLife(), 1);
    EXPECT_EQ(PrivateUserDefault::getPlayStage(), 0);
}

TEST(DailyPuzzle, ShareHandsTheDayTurnsStarsAndTapsToTheHost) {
    DailyGame daily;
    std::vector<std::string> shared;
    // Installed before the tap on share and removed right after it, while the vector it points to
    // is still alive.
    engine::HostActivity::setInstance(std::make_unique<SharingHost>(&shared));
    daily.openBoard();
    const Stage puzzle = puzzleOf(kSunday);
    daily.tapColours(puzzle.line);
    DailyResultLayer* result = daily.result();
    ASSERT_NE(result, nullptr);
    daily.game.tap(result->getShareButton());
    engine::HostActivity::setInstance(nullptr);
    ASSERT_EQ(shared.size(), 1u);
    // The best number stands for both the turns taken and the par, because the line was played
    // exactly.
    EXPECT_EQ(shared[0], DailyShare::text(kSunday, puzzle.best, puzzle.best, 3, puzzle.line));
    // rfind with position 0 matches only at the very start, so this checks the prefix of the text.
    EXPECT_EQ(shared[0].rfind("Tessolin 2027-01-03 · " + std::to_string(puzzle.best) + "/", 0), 0u) << shared[0];
    EXPECT_NE(daily.hub()->getDailyResultLayer(), nullptr);  // the dialog stays open
}

TEST(DailyPuzzle, StreaksFollowTheClockAcrossMidnightAndAClockMovedBackCountsNothing) {
    // 10:00 plus 13 h 59 min gives 23:59.
    DailyGame daily(kSundayMorning + 13 * 3600 + 59 * 60);  // 23:59 on Sunday
    daily.openBoard();
    daily.tapColours(puzzleOf(kSunday).line);
    daily.result();
    daily.backToMap();

    // Past midnight the button and the dialog name Monday, and Monday's first play counts.
    daily.game.advanceClock(kDay);
    daily.game.advance(1.1f);
    const CalendarDate monday = kSunday.plusDays(1);
    std::vector<std::string> buttonTexts;
    for (const engine::Node* child : daily.hub()->getSelectionLayer()->getDailyButton()->getChildren()) {
        if (const auto* label = dynamic_cast<const engine::Label*>(child)) buttonTexts.push_back(label->getString());
    }
    EXPECT_EQ(buttonTexts, (std::vector<std::string>{"Daily", "01-04"}));
    GameLayer* board = daily.openBoard();
    ASSERT_NE(board, nullptr);
    // For a daily play, stage() holds the date's number instead of a stage of the map.
    EXPECT_EQ(board->getPlay().stage(), monday.number());
    daily.tapColours(puzzleOf(monday).line);
    ASSERT_NE(daily.result(), nullptr);
    EXPECT_EQ(DailyProgress::streaks().played, 2);
    EXPECT_EQ(DailyProgress::streaks().threeStars, 2);
    daily.backToMap();

    // The clock goes back to Sunday, already played: practice, the streaks as they were.
    daily.game.advanceClock(-kDay);
    daily.openBoard();
    EXPECT_EQ(daily.hub()->getGameLayer()->getPlay().stage(), kSunday.number());
    // A clumsy play earns no stars, so the three still stored afterwards show that the first
    // result was not overwritten.
    daily.clearClumsily();
    ASSERT_NE(daily.result(), nullptr);
    EXPECT_EQ(DailyProgress::resultOf(kSunday)->stars, 3);
    EXPECT_EQ(DailyProgress::streaks().played, 2);
}

TEST(DailyPuzzle, APastDayIsPracticeThatStoresNothing) {
    DailyGame daily;
    const CalendarDate friday = kSunday.plusDays(-2);
    GameLayer* board = daily.openBoard(2);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->getPlay().stage(), friday.number());
    // Played with its full line, so that even a perfect result on a past day leaves no entry and
    // no streak.
    daily.tapColours(puzzleOf(friday).line);
    ASSERT_NE(daily.result(), nullptr);
    EXPECT_FALSE(DailyProgress::resultOf(friday));
    EXPECT_EQ(DailyProgress::streaks().played, 0);
}

// A play of the day's puzzle killed after some taps opens again at the next launch.
TEST(DailyPuzzle, APlayKilledInTheMiddleComesBackAtLaunch) {
    // Set before the fork, so the child and the later launch agree on the day.
    UtcZone zone;
    // The process id keeps test runs at the same time apart, and clearing the directory first
    // removes what an earlier run with the same id left.
    const fs::path directory = fs::temp_directory_path() / ("tessolin-daily-" + std::to_string(getpid()));
    fs::remove_all(directory);
    const std::string save = (directory / "save").string();
    // Both launches share these options. The save directory is what carries the play from the
    // killed process to the next one.
    const engine::HeadlessRunner::Options options{TESSOLIN_ASSET_ROOT, save, "en", {640, 1136}, kSundayMorning};
    const std::vector<int> line = puzzleOf(kSunday).line;
    const std::vector<int> taps(line.begin(), line.begin() + 3);

    // The play runs in a child process because SIGKILL ends it with no destructor or shutdown code
    // run. Whatever comes back must have been saved during play.
    const pid_t child = fork();
    if (child == 0) {
        engine::Log::setSink([](const std::string&) {});
        engine::HeadlessRunner runner(options);
        GameApp app;
        // _exit leaves without running the exit handlers inherited from the test process. The
        // parent then sees a normal exit, and its WIFSIGNALED check fails.
        if (!runner.launch(app)) _exit(3);
        runner.advance(0.5f);
        GameScene::sharedGameScene()->playDaily(kSunday);
        runner.advance(kSwitch);
        for (int colour : taps) {
            const engine::Rect box =
                GameScene::sharedGameScene()->getGameLayer()->getColourButton(colour)->getWorldBoundingBox();
            runner.tap({box.getMidX(), box.getMidY()});
            runner.advance(kGrowth);
        }
        kill(getpid(), SIGKILL);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;

    {
        // This scope closes the app and then the runner before the save directory is deleted
        // below.
        engine::HeadlessRunner runner(options);
        GameApp app;
        ASSERT_TRUE(runner.launch(app));
        runner.advance(kSwitch);
        GameScene* hub = GameScene::sharedGameScene();
        ASSERT_NE(hub->getGameLayer(), nullptr);
        EXPECT_TRUE(hub->isPlayingDaily());
        EXPECT_EQ(hub->getGameLayer()->getPlay().stage(), kSunday.number());
        // The taps must come back in number and order, not just the day's board.
        EXPECT_EQ(hub->getGameLayer()->getPlay().taps(), taps);
        EXPECT_EQ(PrivateUserDefault::getLife(), 5);
        EXPECT_EQ(PrivateUserDefault::getCurrentStage(), 1);
    }
    fs::remove_all(directory);
}

}  // namespace
