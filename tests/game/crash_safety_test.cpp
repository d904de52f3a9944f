// The crash-safety loop: a child process plays the real game on one save database (clears,
// failures, sound switches, clock jumps) and is killed with SIGKILL at a random moment; after
// each kill the database must pass integrity_check and hold every bit of progress the child
// had reported. TESSOLIN_CRASH_KILLS sets the number of kills (CI runs a few).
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
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/Log.h"
#include "game/app/GameApp.h"
#include "game/board/GameLayer.h"
#include "game/dialogs/ClearLayer.h"
#include "game/rules/Board.h"
#include "game/rules/Solver.h"
#include "game/save/PrivateUserDefault.h"
#include "game/scene/GameScene.h"
#include "headless/HeadlessRunner.h"

namespace fs = std::filesystem;

namespace {

// What the save holds of progress: the best stage and the stars of each stage.
struct Progress {
    int bestStage = 0;
    std::map<int, int> stars;
};

// Moves that clear the stage in its par, from the stage tool's solver.
std::vector<int> parMoves(GameScene* hub, int stage) {
    const engine::ValueMap data = hub->getStage(stage);
    const int n = data.at("size").asInt();
    std::vector<std::uint8_t> colours;
    for (int i = 1; i <= n * n; ++i) colours.push_back(static_cast<std::uint8_t>(data.at(std::to_string(i)).asInt()));
    return Solver(Board(n, std::move(colours)), stage).solve().colours;
}

class Player {
public:
    Player(engine::HeadlessRunner& runner, unsigned seed, int reportFd)
        : _runner(runner), _random(seed), _reportFd(reportFd) {}

    [[noreturn]] void playForever() {
        _runner.advance(0.5f);
        // The guided first stage is not part of the loop: start past it.
        if (PrivateUserDefault::getBestStage() == 0) PrivateUserDefault::setBestStage(1);
        for (;;) playRound();
    }

private:
    GameScene* hub() const { return GameScene::sharedGameScene(); }

    void tap(const engine::Node* node) {
        if (!node) return;
        const engine::Rect box = node->getWorldBoundingBox();
        _runner.tap({box.getMidX(), box.getMidY()});
    }

    void tapColour(int colour) {
        engine::Node* board = hub()->getGameLayer();
        engine::Node* menu = board ? board->getChildByTag(GameLayer::kTagButtonMenu) : nullptr;
        tap(menu ? menu->getChildByTag(GameLayer::kTagFirstButton + colour - 1) : nullptr);
        _runner.advance(0.1f);
    }

    void playRound() {
        if (_random() % 4 == 0) PrivateUserDefault::setSound(_random() % 2 == 0);
        if (PrivateUserDefault::getLife() == 0 || _random() % 3 == 0) {
            _runner.advanceClock(600 * (1 + _random() % 5));  // the app was closed a while
            _runner.advance(2.0f);
        }
        if (PrivateUserDefault::getLife() == 0) return;
        // Mostly the next stage; sometimes (and always once all are cleared) a cleared one again,
        // past the guided first stage.
        const int best = std::min(PrivateUserDefault::getBestStage(), 100);
        const bool replay = best >= 2 && (best == 100 || _random() % 4 == 0);
        const int stage = replay ? 2 + static_cast<int>(_random() % (best - 1)) : best + 1;
        PrivateUserDefault::setCurrentStage(stage);
        hub()->showBackOfGameLayer(true, false);
        _runner.advance(1.1f);
        if (!hub()->getGameLayer()) return;

        const bool fail = _random() % 3 == 0;
        const int wasted = fail ? 3 : static_cast<int>(_random() % 2);
        for (int i = 0; i < wasted; ++i) tapColour(1 + (i + stage) % 5);
        for (int colour : parMoves(hub(), stage)) tapColour(colour);
        for (int colour = 1; colour <= 40 && !hub()->getClearLayer(); ++colour) tapColour(1 + colour % 5);
        for (int frame = 0; frame < 120 && !hub()->getClearLayer(); ++frame)
            _runner.advance(engine::HeadlessRunner::FRAME);
        ClearLayer* result = hub()->getClearLayer();
        if (!result) return;
        _runner.advance(1.0f);
        reportProgress();
        engine::Node* menu = result->getChildByTag(ClearLayer::kTagMenu);
        engine::Node* next = menu ? menu->getChildByTag(ClearLayer::kTagNext) : nullptr;
        tap(next ? next : (menu && !menu->getChildren().empty() ? menu->getChildren().front() : nullptr));
        _runner.advance(1.5f);
    }

    // Tells the parent what the store holds now: it must all be there after the kill.
    void reportProgress() {
        const int best = PrivateUserDefault::getBestStage();
        std::string line = std::to_string(best);
        for (int stage = 1; stage <= best; ++stage) line += " " + std::to_string(PrivateUserDefault::getStar(stage));
        line += "\n";
        if (write(_reportFd, line.data(), line.size()) < 0) _exit(4);
    }

    engine::HeadlessRunner& _runner;
    std::mt19937 _random;
    int _reportFd;
};

[[noreturn]] void runChild(const std::string& saveDirectory, int64_t epoch, unsigned seed, int reportFd) {
    engine::Log::setSink([](const std::string&) {});
    engine::HeadlessRunner runner({TESSOLIN_ASSET_ROOT, saveDirectory, "en", {640, 1136}, epoch});
    GameApp app;
    if (!runner.launch(app)) _exit(3);
    Player(runner, seed, reportFd).playForever();
}

// The last full line the child reported, as progress.
Progress lastReported(const std::string& reports) {
    Progress progress;
    std::istringstream lines(reports);
    std::string last;
    for (std::string line; std::getline(lines, line);) last = line;
    std::istringstream words(last);
    words >> progress.bestStage;
    for (int stage = 1, stars = 0; words >> stars; ++stage) progress.stars[stage] = stars;
    return progress;
}

std::string readAll(int fd) {
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(got));
    return text;
}

// integrity_check's verdict and the progress the database holds, read with SQLite itself.
std::string checkDatabase(const std::string& path, Progress& stored) {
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
    sqlite3_prepare_v2(
        db, "SELECT key, value FROM entries WHERE key = 'Tessolin_BestStage' OR key LIKE 'Tessolin_StarWithStage%'", -1,
        &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        const std::string key = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        const int value = sqlite3_column_int(statement, 1);
        if (key == "Tessolin_BestStage") {
            stored.bestStage = value;
        } else {
            stored.stars[std::atoi(key.c_str() + std::string("Tessolin_StarWithStage").size())] = value;
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return verdict;
}

int killCount() {
    const char* setting = std::getenv("TESSOLIN_CRASH_KILLS");
    return setting ? std::max(1, std::atoi(setting)) : 5;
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

}  // namespace

TEST(CrashSafety, KillsAtRandomMomentsNeverDamageTheStoreOrLoseProgress) {
    const fs::path directory = fs::temp_directory_path() / ("tessolin-crash-" + std::to_string(getpid()));
    fs::remove_all(directory);
    const std::string saveDirectory = (directory / "save").string();
    const std::string database = saveDirectory + "/UserDefault.sqlite";
    const unsigned runSeedValue = runSeed();
    std::mt19937 random(runSeedValue);
    Progress before;
    const int kills = killCount();
    for (int round = 1; round <= kills; ++round) {
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        const unsigned seed = random();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeFds[0]);
            runChild(saveDirectory, 1767225600 + 100000LL * round, seed, pipeFds[1]);
        }
        close(pipeFds[1]);
        std::this_thread::sleep_for(std::chrono::milliseconds(300 + random() % 2500));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        waitpid(child, &status, 0);
        const std::string reports = readAll(pipeFds[0]);
        close(pipeFds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself with status " << status << " (run seed "
                                         << runSeedValue << ")";

        Progress stored;
        ASSERT_EQ(checkDatabase(database, stored), "ok") << "kill " << round << ", run seed " << runSeedValue;
        const Progress reported = lastReported(reports);
        EXPECT_GE(stored.bestStage, std::max(before.bestStage, reported.bestStage))
            << "kill " << round << ", run seed " << runSeedValue;
        for (const auto& [stage, stars] : before.stars)
            EXPECT_GE(stored.stars[stage], stars) << "stage " << stage << ", run seed " << runSeedValue;
        for (const auto& [stage, stars] : reported.stars)
            EXPECT_GE(stored.stars[stage], stars) << "stage " << stage << ", run seed " << runSeedValue;
        before = stored;
    }
    // The loop played: something was cleared beyond the first stage.
    EXPECT_GT(before.bestStage, 1);
    std::printf("crash safety: %d kills, best stage %d at the end\n", kills, before.bestStage);
    fs::remove_all(directory);
}
