// A play in progress survives a kill: a child process plays taps on a real save and is killed
// with SIGKILL right after the last one; the game launched again on that save must show the
// same board, turns and guide step, with no life spent and no animation replayed. A stored
// play that does not fit its stage is dropped with a log line, and the map shows.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/Log.h"
#include "engine/platform/RecordingAudioBackend.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItem.h"
#include "game/app/GameApp.h"
#include "game/board/BlockSprite.h"
#include "game/board/GameLayer.h"
#include "game/rules/Play.h"
#include "game/rules/Tutorial.h"
#include "game/save/PrivateUserDefault.h"
#include "game/scene/GameScene.h"
#include "game/scene/TutorialLayer.h"
#include "headless/HeadlessRunner.h"
#include "tests/game/support/GameHarness.h"

namespace fs = std::filesystem;

namespace {

constexpr int64_t kEpoch = 1767225600;
constexpr int kLaterStage = 12;
// Taps on stage 12 that do not clear it.
const std::vector<int> kLaterTaps = {2, 3, 1, 4, 5, 2};
constexpr float kButtonUnit = 63;  // width of main_box_1.png in points

engine::HeadlessRunner::Options runnerOptions(const std::string& saveDirectory) {
    return {TESSOLIN_ASSET_ROOT, saveDirectory, "en", {640, 1136}, kEpoch};
}

GameScene* hub() { return GameScene::sharedGameScene(); }

void tapNode(engine::HeadlessRunner& runner, const engine::Node* node) {
    const engine::Rect box = node->getWorldBoundingBox();
    runner.tap({box.getMidX(), box.getMidY()});
}

// What a kill must not lose: the stage, turns, guide step, the region and colours the blocks
// show, and the lives.
std::string describe(const GameLayer* board) {
    if (!board) return "no board";
    std::string text = "stage " + std::to_string(board->getPlay().stage()) + ", turns " +
                       std::to_string(hub()->getTurn()) + ", guide step " +
                       std::to_string(board->getPlay().guideStep()) + ", lives " +
                       std::to_string(PrivateUserDefault::getLife()) + ", blocks ";
    for (const BlockSprite* block : board->getBlocks())
        text += block->getIsChecked() ? '#' : static_cast<char>('0' + block->getBlockColor());
    return text;
}

// Opens the stage as the Play button does and makes the taps, waiting on the first stage for
// the guide to let each one; then tells the parent what the board shows and waits to be killed.
[[noreturn]] void playThenWait(const std::string& saveDirectory, int stage, int tapCount, int reportFd) {
    engine::Log::setSink([](const std::string&) {});
    engine::HeadlessRunner runner(runnerOptions(saveDirectory));
    GameApp app;
    if (!runner.launch(app)) _exit(3);
    runner.advance(0.5f);
    PrivateUserDefault::setBestStage(stage - 1);
    PrivateUserDefault::setCurrentStage(stage);
    hub()->showBackOfGameLayer(true, false);
    runner.advance(1.0f);
    GameLayer* board = hub()->getGameLayer();
    if (!board) _exit(4);
    if (stage == Tutorial::kStage) {
        hub()->getTutorialLayer()->closeTarget();
        runner.advance(1.0f);
    }
    for (int k = 0; k < tapCount; ++k) {
        const int colour = stage == Tutorial::kStage ? Tutorial::kGuidedTaps[k] : kLaterTaps[k];
        tapNode(runner, board->getColourButton(colour));
        if (k + 1 < tapCount) runner.advance(1.5f);
    }
    const std::string report = (hub()->getGameLayer() ? describe(board) : "no board") + "\n";
    if (write(reportFd, report.data(), report.size()) != static_cast<ssize_t>(report.size())) _exit(5);
    for (;;) pause();
}

std::string readLine(int fd) {
    std::string line;
    char c = 0;
    while (read(fd, &c, 1) == 1 && c != '\n') line += c;
    return line;
}

struct KillCase {
    const char* name;
    int stage;
    int taps;
};
void PrintTo(const KillCase& c, std::ostream* out) { *out << c.name; }

class KilledPlay : public testing::TestWithParam<KillCase> {
protected:
    void SetUp() override {
        _directory = fs::temp_directory_path() / ("tessolin-resume-" + std::to_string(getpid()));
        fs::remove_all(_directory);
    }
    void TearDown() override { fs::remove_all(_directory); }

    // Runs the taps in a child that is killed after them; returns what the child's board showed.
    std::string playAndKill(int stage, int taps) {
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            playThenWait(saveDirectory(), stage, taps, fds[1]);
        }
        close(fds[1]);
        const std::string report = readLine(fds[0]);
        close(fds[0]);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status)) << "the child ended by itself with status " << status;
        return report;
    }

    std::string saveDirectory() const { return (_directory / "save").string(); }

    fs::path _directory;
};

TEST_P(KilledPlay, ComesBackAtLaunchWithTheSameBoardTurnsAndGuideStep) {
    const KillCase& c = GetParam();
    const std::string before = playAndKill(c.stage, c.taps);
    ASSERT_NE(before, "no board");
    ASSERT_NE(before, "");

    engine::HeadlessRunner runner(runnerOptions(saveDirectory()));
    GameApp app;
    ASSERT_TRUE(runner.launch(app));
    runner.advance(1.5f);  // the covered switch: 0.5 s in, 0.5 s out
    GameLayer* board = hub()->getGameLayer();
    EXPECT_EQ(describe(board), before);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(hub()->getTurnLabel()->getString(), std::to_string(c.taps));
    // No tap is played again: no tap sound, every block of the region settled at one scale.
    for (const std::string& effect : runner.audio().playedEffects()) EXPECT_NE(effect, "main_se_tap.wav");
    for (const BlockSprite* block : board->getBlocks()) {
        if (block->getIsChecked()) {
            EXPECT_FLOAT_EQ(block->getScaleX(), board->getBlocks()[0]->getScaleX());
        }
    }

    if (c.stage != Tutorial::kStage) return;
    // The help overlay opens as on any visit; once it has closed, the guide shows the next move.
    ASSERT_NE(hub()->getTutorialLayer(), nullptr);
    hub()->getTutorialLayer()->closeTarget();
    runner.advance(1.5f);
    const int next = Tutorial::kGuidedTaps[c.taps];
    for (int colour = 1; colour <= 5; ++colour)
        EXPECT_EQ(board->getColourButton(colour)->isEnabled(), colour == next) << "colour " << colour;
    const engine::Node* tapSign = board->getChildByTag(GameLayer::kTagTapSign);
    EXPECT_EQ(tapSign->getOpacity(), 255);
    EXPECT_NEAR(tapSign->getPositionX(), 2.5f * kButtonUnit + 3 + (next - Tutorial::kGuidedTaps[0]) * kButtonUnit,
                1e-3);
    // The resumed play goes on to the clear.
    for (int k = c.taps; k < Tutorial::kGuidedTapCount; ++k) {
        tapNode(runner, board->getColourButton(Tutorial::kGuidedTaps[k]));
        runner.advance(1.5f);
    }
    EXPECT_EQ(PrivateUserDefault::getBestStage(), 1);
}

INSTANTIATE_TEST_SUITE_P(Taps, KilledPlay,
                         testing::Values(KillCase{"GuidedMove1", 1, 1}, KillCase{"GuidedMove2", 1, 2},
                                         KillCase{"GuidedMove3", 1, 3}, KillCase{"GuidedMove4", 1, 4},
                                         KillCase{"LaterStageTap1", kLaterStage, 1},
                                         KillCase{"LaterStageTap6", kLaterStage, 6}),
                         [](const auto& info) { return info.param.name; });

// The clearing move stores its judgement at once: a kill before the result dialog keeps the
// clear, and the next launch shows the map.
TEST_F(KilledPlay, AKillRightAfterTheClearingMoveKeepsTheClear) {
    const std::string before = playAndKill(Tutorial::kStage, Tutorial::kGuidedTapCount);
    EXPECT_EQ(before.rfind("stage 1, turns 5, guide step 5", 0), 0u) << before;
    engine::HeadlessRunner runner(runnerOptions(saveDirectory()));
    GameApp app;
    ASSERT_TRUE(runner.launch(app));
    runner.advance(1.5f);
    EXPECT_EQ(hub()->getGameLayer(), nullptr);
    EXPECT_EQ(PrivateUserDefault::getBestStage(), 1);
    EXPECT_GT(PrivateUserDefault::getStar(1), 0);
}

// A 3 x 3 stage 2 and a stage 1 the guide's five moves clear.
const std::vector<std::vector<int>> kSmall = {{1, 2, 2}, {2, 2, 1}, {2, 1, 1}};
const std::vector<std::vector<int>> kGuided = {
    {5, 3, 4, 2, 1}, {3, 4, 2, 1, 3}, {4, 2, 1, 3, 3}, {2, 1, 3, 3, 3}, {1, 3, 3, 3, 3}};

Play::Board boardOf(int stage, const std::vector<std::vector<int>>& rows, int best) {
    Play::Board board{stage, static_cast<int>(rows.size()), {}, best};
    for (const auto& row : rows) board.colours.insert(board.colours.end(), row.begin(), row.end());
    return board;
}

struct StoredCase {
    const char* name;
    int stage;
    std::vector<int> taps;
    std::string logged;  // "" when the play fits and opens
    int fingerprintChange = 0;
    bool removeStageFile = false;
    int storedCount = -2;  // the stored tap count when not the taps' own (-2)
};
void PrintTo(const StoredCase& c, std::ostream* out) { *out << c.name; }

class StoredPlay : public testing::TestWithParam<StoredCase> {};

TEST_P(StoredPlay, OpensWhenItFitsAndIsDroppedWithALogLineWhenNot) {
    const StoredCase& c = GetParam();
    GameHarness game;
    game.writeStage(1, kGuided, 5);
    game.writeStage(2, kSmall, 2);
    if (c.removeStageFile) game.removeStage(2);
    PrivateUserDefault::setBestStage(1);
    const Play::Board board = c.stage == 1 ? boardOf(1, kGuided, 5) : boardOf(c.stage, kSmall, 2);
    PrivateUserDefault::setPlayTaps(c.taps);
    if (c.storedCount != -2) PrivateUserDefault::setValue(PrivateUserDefault::getKeyName("PlayTurns"), c.storedCount);
    PrivateUserDefault::setPlayBoard(static_cast<int>(Play::start(board)->boardFingerprint()) + c.fingerprintChange);
    PrivateUserDefault::setPlayStage(c.stage);
    const int lives = PrivateUserDefault::getLife();

    ASSERT_TRUE(game.launch());
    game.advance(1.5f);
    EXPECT_EQ(PrivateUserDefault::getLife(), lives);
    if (c.logged.empty()) {
        ASSERT_NE(hub()->getGameLayer(), nullptr);
        EXPECT_EQ(hub()->getGameLayer()->getPlay().taps(), c.taps);
        EXPECT_EQ(hub()->getTurn(), static_cast<int>(c.taps.size()));
        EXPECT_EQ(PrivateUserDefault::getPlayStage(), c.stage);
        return;
    }
    EXPECT_EQ(hub()->getGameLayer(), nullptr);
    EXPECT_TRUE(game.logContains("the stored play of stage " + std::to_string(c.stage) + " does not fit (" + c.logged +
                                 "); it is dropped and the map shows"))
        << c.logged;
    EXPECT_EQ(PrivateUserDefault::getPlayStage(), 0) << "a dropped play is not tried again";
}

INSTANTIATE_TEST_SUITE_P(
    Plays, StoredPlay,
    testing::Values(StoredCase{"Fits", 2, {2}, ""}, StoredCase{"FitsTheGuide", 1, {3, 4}, ""},
                    StoredCase{"StageFileChanged", 2, {2}, "its stage file has changed", 1},
                    StoredCase{"StageFileMissing", 2, {2}, "its stage file cannot be used", 0, true},
                    StoredCase{"TapCodeOutOfRange", 2, {2, 7}, "tap 2 of 2 has code 7, not a colour"},
                    StoredCase{
                        "MoreTapsThanTheStageAllows", 2, {2, 1, 2}, "tap 3 of 3 comes after the board was cleared"},
                    StoredCase{"TapsThatClearTheBoard", 2, {2, 1}, "its taps clear the board"},
                    StoredCase{"OffTheGuide", 1, {3, 1}, "tap 2 of 2 is not the guide's move"},
                    StoredCase{"StageNotUnlocked", 5, {2}, "the stage is not unlocked"},
                    StoredCase{"NoSuchStage", 101, {2}, "there is no such stage"},
                    StoredCase{"NegativeTapCount", 2, {2}, "its tap count is out of range", 0, false, -1},
                    StoredCase{"HugeTapCount", 2, {2}, "its tap count is out of range", 0, false, 1 << 30}),
    [](const auto& info) { return info.param.name; });

// Every tap stores the play; the end of the stage, a clear or the board closed, forgets it.
TEST(PlayInProgress, IsStoredAfterEveryTapAndForgottenWhenTheStageEnds) {
    GameHarness game;
    game.writeStage(2, kSmall, 2);
    PrivateUserDefault::setBestStage(1);
    ASSERT_TRUE(game.launch());
    GameLayer* board = game.openBoard(2);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(PrivateUserDefault::getPlayStage(), 0);
    game.tap(board->getColourButton(1));
    EXPECT_EQ(PrivateUserDefault::getPlayStage(), 2);
    EXPECT_EQ(PrivateUserDefault::getPlayTaps(), std::vector<int>{1});
    game.advance(0.5f);
    hub()->showBackOfGameLayer(false, false);
    game.advance(1.0f);
    EXPECT_EQ(PrivateUserDefault::getPlayStage(), 0) << "the board closed";

    board = game.openBoard(2);
    game.tap(board->getColourButton(2));
    EXPECT_EQ(PrivateUserDefault::getPlayStage(), 2);
    game.tap(board->getColourButton(1));
    // Judged and stored at the clearing move, before the result dialog opens.
    EXPECT_EQ(PrivateUserDefault::getPlayStage(), 0);
    EXPECT_EQ(PrivateUserDefault::getBestStage(), 2);
    EXPECT_EQ(PrivateUserDefault::getStar(2), 3);
    EXPECT_EQ(hub()->getClearLayer(), nullptr);
}

}  // namespace
