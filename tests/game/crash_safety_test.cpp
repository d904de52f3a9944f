// The crash-safety loop: a child process plays the real game on one save (clears, failures,
// replays, sound switches, clock jumps) while another process takes the store's lock and lets it
// go at random, and the child is killed with SIGKILL at a random moment. After each kill the
// database must pass integrity_check, and once a launch has put back what the child kept aside,
// hold for every key what the child's last step shown before the kill stored.
// TESSOLIN_CRASH_KILLS sets the number of kills (200 by default).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/Log.h"
#include "engine/platform/UserDefault.h"
#include "engine/platform/UserDefaultTransaction.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "game/app/GameApp.h"
#include "game/board/GameLayer.h"
#include "game/dialogs/ClearLayer.h"
#include "game/rules/Board.h"
#include "game/rules/Solver.h"
#include "game/save/PrivateUserDefault.h"
#include "game/save/Progress.h"
#include "game/scene/GameScene.h"
#include "headless/HeadlessRunner.h"

namespace fs = std::filesystem;

namespace {

// Every stored key and its value (booleans as 0 and 1).
using Values = std::map<std::string, long long>;

const std::string kSoundKey = PrivateUserDefault::getKeyName("Sound");

// The keys the game stores.
std::vector<std::string> saveKeys() {
    std::vector<std::string> keys = {
        kSoundKey, PrivateUserDefault::getKeyName("CurrentStage"), PrivateUserDefault::getKeyName("BestStage"),
        PrivateUserDefault::getKeyName("CurrentLife"), PrivateUserDefault::getKeyName("LifeTime")};
    for (int stage = 1; stage <= 100; ++stage) {
        keys.push_back(PrivateUserDefault::getKeyName("StarWithStage%d", stage));
        keys.push_back(PrivateUserDefault::getKeyName("BestTurnsWithStage%d", stage));
    }
    return keys;
}

// What the game's store holds now, as its reads answer.
Values storeValues() {
    static const std::vector<std::string> keys = saveKeys();
    engine::UserDefault* store = engine::UserDefault::getInstance();
    Values values;
    for (const std::string& key : keys) {
        if (!store->hasKey(key)) continue;
        values[key] = key == kSoundKey ? store->getBoolForKey(key, false) : store->getIntegerForKey(key, 0);
    }
    // The play in progress: its stage, board and count, and its taps' keys, which run from 0.
    for (const char* name : {"PlayStage", "PlayBoard", "PlayTurns"}) {
        const std::string key = PrivateUserDefault::getKeyName(name);
        if (store->hasKey(key)) values[key] = store->getIntegerForKey(key, 0);
    }
    for (int k = 0; store->hasKey(PrivateUserDefault::getKeyName("PlayTaps%d", k)); ++k) {
        values[PrivateUserDefault::getKeyName("PlayTaps%d", k)] =
            store->getIntegerForKey(PrivateUserDefault::getKeyName("PlayTaps%d", k), 0);
    }
    return values;
}

std::string describe(const Values& values) {
    std::string text;
    for (const auto& [key, value] : values) text += " " + key + "=" + std::to_string(value);
    return text;
}

// Moves that clear the stage in its par, from the solver.
std::vector<int> parMoves(GameScene* hub, int stage) {
    const engine::ValueMap data = hub->getStage(stage);
    const int n = data.at("size").asInt();
    std::vector<std::uint8_t> colours;
    for (int i = 1; i <= n * n; ++i) colours.push_back(static_cast<std::uint8_t>(data.at(std::to_string(i)).asInt()));
    return Solver(Board(n, std::move(colours)), stage).solve().colours;
}

// Plays the real game. With a report file, every step (the launch, a tap, a wait, a clock jump) is
// one transaction of the store: before it ends, the child writes what the store holds ("step ...");
// once it has ended and the screen shows its outcome, "shown".
class Player {
public:
    Player(engine::HeadlessRunner& runner, unsigned seed, int reportFd)
        : _runner(runner), _random(seed), _reportFd(reportFd) {}

    // The launch stores too (resuming a stored play chooses its stage), so it is a step.
    void launch(engine::Application& app) {
        step([this, &app] {
            if (!_runner.launch(app)) _exit(3);
        });
    }

    [[noreturn]] void playForever() {
        advance(0.5f);
        // The guided first stage is not part of the loop: start past it.
        if (PrivateUserDefault::getBestStage() == 0) step([] { PrivateUserDefault::setBestStage(1); });
        for (;;) playRound();
    }

    // Opens the stage's board, taps `wasted` colours, then clears it in its par; true once the
    // result dialog shows.
    bool playStage(int stage, int wasted) {
        step([stage] { Progress::chooseStage(stage); });
        step([this] { hub()->showBackOfGameLayer(true, false); });
        advance(1.1f);
        if (!hub()->getGameLayer()) return false;
        for (int i = 0; i < wasted; ++i) tapColour(1 + (i + stage) % 5);
        for (int colour : parMoves(hub(), stage)) tapColour(colour);
        for (int colour = 1; colour <= 40 && !hub()->getClearLayer(); ++colour) tapColour(1 + colour % 5);
        for (int frame = 0; frame < 120 && !hub()->getClearLayer(); ++frame) advance(engine::HeadlessRunner::FRAME);
        if (!hub()->getClearLayer()) return false;
        advance(1.0f);
        return true;
    }

    // Leaves the result dialog by its main button (next after a clear, back after a failure) once
    // the stars have shown and it takes taps.
    void leaveResult() {
        ClearLayer* result = hub()->getClearLayer();
        if (!result) return;
        auto* menu = static_cast<engine::Menu*>(result->getChildByTag(ClearLayer::kTagMenu));
        for (int wait = 0; wait < 50 && !(menu->isEnabled() && result->getMainButton()->isEnabled()); ++wait)
            advance(0.1f);
        tap(result->getMainButton());
        advance(1.5f);
    }

private:
    GameScene* hub() const { return GameScene::sharedGameScene(); }

    template <typename Action>
    void step(Action action) {
        {
            engine::UserDefaultTransaction oneStep;
            action();
            report("step" + describe(storeValues()) + "\n");
        }
        report("shown\n");
    }

    void report(const std::string& line) {
        if (_reportFd >= 0 && write(_reportFd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) _exit(4);
    }

    void advance(float seconds) {
        step([this, seconds] { _runner.advance(seconds); });
    }

    void tap(const engine::Node* node) {
        if (!node) return;
        const engine::Rect box = node->getWorldBoundingBox();
        step([this, box] { _runner.tap({box.getMidX(), box.getMidY()}); });
    }

    void tapColour(int colour) {
        engine::Node* board = hub()->getGameLayer();
        engine::Node* menu = board ? board->getChildByTag(GameLayer::kTagButtonMenu) : nullptr;
        tap(menu ? menu->getChildByTag(GameLayer::kTagFirstButton + colour - 1) : nullptr);
        advance(0.1f);
    }

    void playRound() {
        if (_random() % 4 == 0) step([on = _random() % 2 == 0] { Progress::setSound(on); });
        if (PrivateUserDefault::getLife() == 0 || _random() % 3 == 0) {
            step([this] { _runner.advanceClock(600 * (1 + _random() % 5)); });  // the app was closed a while
            advance(2.0f);
        }
        if (PrivateUserDefault::getLife() == 0) return;
        // Mostly the next stage; sometimes (and always once all are cleared) a cleared one again,
        // past the guided first stage.
        const int best = std::min(PrivateUserDefault::getBestStage(), 100);
        const bool replay = best >= 2 && (best == 100 || _random() % 4 == 0);
        const int stage = replay ? 2 + static_cast<int>(_random() % (best - 1)) : best + 1;
        const bool fail = _random() % 3 == 0;
        if (playStage(stage, fail ? 3 : static_cast<int>(_random() % 2))) leaveResult();
    }

    engine::HeadlessRunner& _runner;
    std::mt19937 _random;
    int _reportFd;
};

// The children's log lines would fill the test's output.
void quietChild() {
    const int nothing = open("/dev/null", O_WRONLY | O_CLOEXEC);
    dup2(nothing, STDERR_FILENO);
    engine::Log::setSink([](const std::string&) {});
}

[[noreturn]] void runChild(const std::string& saveDirectory, int64_t epoch, unsigned seed, int reportFd) {
    quietChild();
    engine::HeadlessRunner runner({TESSOLIN_ASSET_ROOT, saveDirectory, "en", {640, 1136}, epoch});
    GameApp app;
    Player player(runner, seed, reportFd);
    player.launch(app);
    player.playForever();
}

// Takes the store's lock (BEGIN EXCLUSIVE) and lets it go at random moments, forever.
[[noreturn]] void holdTheLockAtRandom(const std::string& database, unsigned seed) {
    std::mt19937 random(seed);
    sqlite3* db = nullptr;
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 300));
        if (!db && sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            db = nullptr;
            continue;
        }
        if (sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK) continue;
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 700));
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
}

// What the child's report allows the store to hold: the values of its last step when the screen
// showed that step, else those or the ones of the step shown before it (`before` when none was).
std::vector<Values> allowedAfterTheKill(const std::string& reportPath, const Values& before) {
    std::ifstream in(reportPath);
    std::stringstream text;
    text << in.rdbuf();
    Values shown = before, pending = before;
    bool lastShown = true;
    std::string line;
    while (std::getline(text, line)) {
        if (text.eof()) break;  // a line the kill cut off
        if (line == "shown") {
            shown = pending;
            lastShown = true;
            continue;
        }
        std::istringstream words(line.substr(4));
        pending.clear();
        for (std::string word; words >> word;) {
            const size_t equals = word.find('=');
            pending[word.substr(0, equals)] = std::stoll(word.substr(equals + 1));
        }
        lastShown = false;
    }
    if (lastShown) return {shown};
    return {shown, pending};
}

// integrity_check's verdict and every value the database holds, read with SQLite itself.
std::string checkDatabase(const std::string& path, Values& stored) {
    stored.clear();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return "cannot open";
    }
    std::string verdict;
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW)
        verdict += reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    sqlite3_finalize(statement);
    sqlite3_prepare_v2(db, "SELECT key, value FROM entries", -1, &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW)
        stored[reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))] = sqlite3_column_int64(statement, 1);
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return verdict;
}

// Opens the store as the next launch does (it puts back what was kept aside) and closes it.
void launchStoreOnce(const std::string& database) {
    engine::Log::setSink([](const std::string&) {});
    engine::UserDefault::setDatabasePath(database);
    engine::UserDefault::getInstance();
    engine::UserDefault::destroyInstance();
    engine::UserDefault::setDatabasePath("");
    engine::Log::setSink({});
}

void killAndWait(pid_t process) {
    kill(process, SIGKILL);
    int status = 0;
    waitpid(process, &status, 0);
}

int killCount() {
    const char* setting = std::getenv("TESSOLIN_CRASH_KILLS");
    return setting ? std::max(1, std::atoi(setting)) : 200;
}

// The run's seed: TESSOLIN_CRASH_SEED replays a run; else a fresh one, printed so that it can.
unsigned runSeed() {
    const char* setting = std::getenv("TESSOLIN_CRASH_SEED");
    const unsigned seed = setting ? static_cast<unsigned>(std::strtoul(setting, nullptr, 10)) : std::random_device{}();
    std::printf("crash safety: seed %u (TESSOLIN_CRASH_SEED=%u replays the children's play and the waits)\n", seed,
                seed);
    std::fflush(stdout);
    return seed;
}

fs::path freshDirectory(const char* name) {
    const fs::path directory = fs::temp_directory_path() / (std::string(name) + "-" + std::to_string(getpid()));
    fs::remove_all(directory);
    fs::create_directories(directory / "save");
    return directory;
}

}  // namespace

TEST(CrashSafety, KillsAtRandomMomentsUnderARandomLockNeverDamageTheStoreOrLoseAShownStep) {
    const fs::path directory = freshDirectory("tessolin-crash");
    const std::string saveDirectory = (directory / "save").string();
    const std::string database = saveDirectory + "/UserDefault.sqlite";
    const std::string reportPath = (directory / "report").string();
    const unsigned runSeedValue = runSeed();
    std::mt19937 random(runSeedValue);
    Values before;
    const int kills = killCount();
    const auto started = std::chrono::steady_clock::now();
    for (int round = 1; round <= kills; ++round) {
        const int reportFd = open(reportPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
        ASSERT_GE(reportFd, 0);
        const unsigned lockSeed = random(), playSeed = random();
        const pid_t locker = fork();
        ASSERT_GE(locker, 0);
        if (locker == 0) holdTheLockAtRandom(database, lockSeed);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) runChild(saveDirectory, 1767225600 + 100000LL * round, playSeed, reportFd);
        close(reportFd);
        std::this_thread::sleep_for(std::chrono::milliseconds(100 + random() % 900));
        killAndWait(child);
        killAndWait(locker);

        const std::string where = "kill " + std::to_string(round) + ", run seed " + std::to_string(runSeedValue);
        Values stored;
        if (fs::exists(database)) ASSERT_EQ(checkDatabase(database, stored), "ok") << where << ", before the launch";
        launchStoreOnce(database);
        ASSERT_EQ(checkDatabase(database, stored), "ok") << where;
        const std::vector<Values> allowed = allowedAfterTheKill(reportPath, before);
        EXPECT_TRUE(std::find(allowed.begin(), allowed.end(), stored) != allowed.end())
            << where << "\nstored:" << describe(stored) << "\nlast step shown:" << describe(allowed.front())
            << (allowed.size() > 1 ? "\nstep under way:" + describe(allowed.back()) : "");
        const std::string best = PrivateUserDefault::getKeyName("BestStage");
        EXPECT_GE(stored[best], before[best]) << where;
        before = stored;
        if (HasFailure()) break;
    }
    // The loop played: something was cleared beyond the first stage.
    EXPECT_GT(before[PrivateUserDefault::getKeyName("BestStage")], 1);
    std::printf(
        "crash safety: %d kills in %lld s, best stage %lld at the end\n", kills,
        static_cast<long long>(
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started).count()),
        before[PrivateUserDefault::getKeyName("BestStage")]);
    fs::remove_all(directory);
}

// Two clears shown while another program holds the store's lock (BEGIN EXCLUSIVE), then a kill
// before it lets go: neither clear is in the file at the kill, and both are after the next launch.
TEST(CrashSafety, ClearsShownWhileAnotherProgramHoldsTheLockSurviveAKill) {
    const fs::path directory = freshDirectory("tessolin-kill-under-lock");
    const std::string saveDirectory = (directory / "save").string();
    const std::string database = saveDirectory + "/UserDefault.sqlite";
    engine::UserDefault::setDatabasePath(database);
    for (int stage = 1; stage <= 10; ++stage) PrivateUserDefault::setStar(stage, 3);
    PrivateUserDefault::setBestStage(10);
    engine::UserDefault::destroyInstance();
    engine::UserDefault::setDatabasePath("");

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(database.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    int cleared[2];
    ASSERT_EQ(pipe(cleared), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(cleared[0]);
        quietChild();
        engine::HeadlessRunner runner({TESSOLIN_ASSET_ROOT, saveDirectory, "en", {640, 1136}, 1767225600});
        GameApp app;
        if (!runner.launch(app)) _exit(3);
        Player player(runner, 1, -1);
        for (int stage : {11, 12}) {
            if (!player.playStage(stage, 0)) _exit(5);
            if (write(cleared[1], "c", 1) != 1) _exit(4);
            player.leaveResult();
        }
        for (;;) pause();
    }
    close(cleared[1]);
    char shown[2] = {};
    ASSERT_EQ(read(cleared[0], shown, 1), 1);
    ASSERT_EQ(read(cleared[0], shown + 1, 1), 1) << "the child did not show the second clear";
    killAndWait(child);
    close(cleared[0]);

    Values stored;
    ASSERT_EQ(checkDatabase(database, stored), "ok");
    EXPECT_EQ(stored[PrivateUserDefault::getKeyName("BestStage")], 10) << "the lock was not held";
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);

    launchStoreOnce(database);
    ASSERT_EQ(checkDatabase(database, stored), "ok");
    EXPECT_EQ(stored[PrivateUserDefault::getKeyName("BestStage")], 12);
    EXPECT_EQ(stored[PrivateUserDefault::getKeyName("StarWithStage%d", 11)], 3);
    EXPECT_EQ(stored[PrivateUserDefault::getKeyName("StarWithStage%d", 12)], 3);
    EXPECT_FALSE(fs::exists(database + "-aside"));
    fs::remove_all(directory);
}

// A kill right after a launch that resumed a stored play: the launch chose the play's stage (5,
// where 3 had been chosen since the play began), and that is what the kill leaves in the store,
// so the crash loop must allow it.
TEST(CrashSafety, AKillRightAfterALaunchThatResumedAPlayLeavesThePlaysStageChosen) {
    const fs::path directory = freshDirectory("tessolin-kill-after-launch");
    const std::string saveDirectory = (directory / "save").string();
    const std::string database = saveDirectory + "/UserDefault.sqlite";
    const std::string reportPath = (directory / "report").string();
    const std::string chosen = PrivateUserDefault::getKeyName("CurrentStage");
    {
        engine::HeadlessRunner runner({TESSOLIN_ASSET_ROOT, saveDirectory, "en", {640, 1136}, 1767225600});
        GameApp app;
        ASSERT_TRUE(runner.launch(app));
        runner.advance(0.5f);
        PrivateUserDefault::setBestStage(10);
        Progress::chooseStage(5);
        GameScene::sharedGameScene()->showBackOfGameLayer(true, false);
        runner.advance(1.1f);
        engine::Node* board = GameScene::sharedGameScene()->getGameLayer();
        ASSERT_TRUE(board);
        const engine::Node* colour =
            board->getChildByTag(GameLayer::kTagButtonMenu)->getChildByTag(GameLayer::kTagFirstButton + 1);
        const engine::Rect box = colour->getWorldBoundingBox();
        runner.tap({box.getMidX(), box.getMidY()});
        runner.advance(0.1f);
        Progress::chooseStage(3);  // as the crash loop's player does while the board is open
    }
    Values before;
    ASSERT_EQ(checkDatabase(database, before), "ok");
    ASSERT_EQ(before[PrivateUserDefault::getKeyName("PlayStage")], 5);
    ASSERT_EQ(before[chosen], 3);

    const int reportFd = open(reportPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
    ASSERT_GE(reportFd, 0);
    int launched[2];
    ASSERT_EQ(pipe(launched), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(launched[0]);
        quietChild();
        engine::HeadlessRunner runner({TESSOLIN_ASSET_ROOT, saveDirectory, "en", {640, 1136}, 1767325600});
        GameApp app;
        Player player(runner, 1, reportFd);
        player.launch(app);
        if (write(launched[1], "l", 1) != 1) _exit(4);
        for (;;) pause();
    }
    close(reportFd);
    close(launched[1]);
    char signal = 0;
    ASSERT_EQ(read(launched[0], &signal, 1), 1) << "the child did not launch";
    killAndWait(child);
    close(launched[0]);

    launchStoreOnce(database);
    Values stored;
    ASSERT_EQ(checkDatabase(database, stored), "ok");
    EXPECT_EQ(stored[chosen], 5);
    const std::vector<Values> allowed = allowedAfterTheKill(reportPath, before);
    EXPECT_TRUE(std::find(allowed.begin(), allowed.end(), stored) != allowed.end())
        << "stored:" << describe(stored) << "\nlast step shown:" << describe(allowed.front());
    fs::remove_all(directory);
}
