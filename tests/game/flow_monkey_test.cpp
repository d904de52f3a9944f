// A seeded random player over the whole game, from three saves. After every settled batch of
// actions the player must have a way on, see at most one dialog, the dim exactly with a
// dialog, no cover, lives in 0..5, and no play may both clear its stage and spend a life.
//
// TESSOLIN_MONKEY_SEEDS (first-last, default 1-3) and TESSOLIN_MONKEY_ACTIONS (default 500)
// choose the runs; scripts/monkey.py runs many of them. A failing run writes its script and a
// copy of the save it started from (into build/monkey, or TESSOLIN_MONKEY_OUT) and prints the
// command that replays it.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "tests/game/support/GameHarness.h"
#include "tests/game/support/Monkey.h"

namespace fs = std::filesystem;

namespace {
struct SeedRange {
    uint32_t first = 1;
    uint32_t last = 3;
};

SeedRange seedsFromEnvironment() {
    SeedRange range;
    if (const char* text = std::getenv("TESSOLIN_MONKEY_SEEDS")) {
        unsigned first = 0, last = 0;
        if (std::sscanf(text, "%u-%u", &first, &last) == 2 && first <= last) {
            range = {first, last};
        } else if (std::sscanf(text, "%u", &first) == 1) {
            range = {first, first};
        } else {
            ADD_FAILURE() << "TESSOLIN_MONKEY_SEEDS is not FIRST-LAST: " << text;
        }
    }
    return range;
}

// Percent chance per action of a kill and relaunch; none unless TESSOLIN_MONKEY_RELAUNCH says.
float relaunchChanceFromEnvironment() {
    const char* text = std::getenv("TESSOLIN_MONKEY_RELAUNCH");
    return text ? std::max(0.0f, static_cast<float>(std::atof(text))) : 0;
}

int actionsFromEnvironment() {
    const char* text = std::getenv("TESSOLIN_MONKEY_ACTIONS");
    constexpr int kDefaultActions = 500;
    const int actions = text ? std::atoi(text) : kDefaultActions;
    return actions > 0 ? actions : kDefaultActions;
}

// A consistent copy of the save database, taken while the game's store holds it open.
bool copySave(const std::string& from, const fs::path& to) {
    fs::create_directories(to.parent_path());
    fs::remove(to);
    if (!fs::exists(from)) return true;  // a fresh save: nothing stored yet
    sqlite3* db = nullptr;
    bool copied = sqlite3_open_v2(from.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
    const std::string vacuum = "VACUUM INTO '" + to.string() + "'";
    copied = copied && sqlite3_exec(db, vacuum.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return copied;
}

fs::path replayFolder(Monkey::Save save, uint32_t seed) {
    const char* out = std::getenv("TESSOLIN_MONKEY_OUT");
    // In the build folder by default, so that builds side by side do not share it.
    const fs::path root = out ? fs::path(out) : fs::path(TESSOLIN_BINARY_DIR) / "monkey";
    return root / (std::string(Monkey::nameOf(save)) + "-" + std::to_string(seed));
}

}  // namespace

void PrintTo(Monkey::Save save, std::ostream* out) { *out << Monkey::nameOf(save); }

namespace {
class MonkeyRuns : public testing::TestWithParam<Monkey::Save> {};

TEST_P(MonkeyRuns, AlwaysAWayOnOneDialogAtMostAndNoStrayLife) {
    const Monkey::Save save = GetParam();
    const SeedRange seeds = seedsFromEnvironment();
    const int actions = actionsFromEnvironment();
    const float relaunchChance = relaunchChanceFromEnvironment();
    for (uint32_t seed = seeds.first; seed <= seeds.last; ++seed) {
        GameHarness game;
        Monkey::prepare(game, save);
        const fs::path folder = replayFolder(save, seed);
        ASSERT_TRUE(copySave(game.databasePath(), folder / "save" / "UserDefault.sqlite"));
        ASSERT_TRUE(game.launch());
        Monkey monkey(game, save, seed, relaunchChance);
        const std::string problem = monkey.run(actions);
        const PlayWatch& watch = monkey.watch();
        std::cout << "monkey: save=" << Monkey::nameOf(save) << " seed=" << seed << " actions=" << actions
                  << " commands=" << monkey.script().size() << " plays=" << watch.plays()
                  << " clears=" << watch.clears() << " lives_spent=" << watch.livesSpent()
                  << " best_lines=" << watch.bestLines() << " relaunches=" << monkey.relaunches()
                  << " result=" << (problem.empty() ? "ok" : "FAIL") << std::endl;
        if (problem.empty()) {
            fs::remove_all(folder);
            continue;
        }
        // Fixture stages replay from a copy of their asset root (links to the real folders).
        std::string assets;
        if (game.assetRoot() != TESSOLIN_ASSET_ROOT) {
            fs::remove_all(folder / "assets");
            fs::copy(game.assetRoot(), folder / "assets",
                     fs::copy_options::recursive | fs::copy_options::copy_symlinks);
            assets = " --assets " + (folder / "assets").string();
        }
        // One script per launch: each relaunch starts the next, on the save the last one left.
        std::string replay = "rm -rf /tmp/replay-save && cp -r " + (folder / "save").string() + " /tmp/replay-save";
        long long epoch = GameHarness::Options{}.epoch;
        std::ofstream file;
        int part = 0;
        auto startPart = [&] {
            const fs::path script = folder / ("script-" + std::to_string(++part) + ".txt");
            file = std::ofstream(script);
            file << "# monkey seed " << seed << ", save " << Monkey::nameOf(save) << ", launch " << part << ": "
                 << problem << "\n";
            replay += " && " TESSOLIN_BINARY_DIR "/desktop/tessolin --headless --lang en --window 640x1136 --epoch " +
                      std::to_string(epoch) + " --save /tmp/replay-save" + assets + " --script " + script.string();
        };
        startPart();
        for (const std::string& line : monkey.script()) {
            if (std::sscanf(line.c_str(), "# relaunch --epoch %lld", &epoch) == 1) startPart();
            file << line << "\n";
        }
        file.close();
        ADD_FAILURE() << "seed " << seed << ", save " << Monkey::nameOf(save) << ", after " << monkey.script().size()
                      << " commands: " << problem << "\nreplay: " << replay;
    }
}

INSTANTIATE_TEST_SUITE_P(Saves, MonkeyRuns,
                         testing::Values(Monkey::Save::Fresh, Monkey::Save::NoLives, Monkey::Save::FarIntoTheMap),
                         [](const testing::TestParamInfo<Monkey::Save>& info) {
                             std::string name = Monkey::nameOf(info.param);
                             std::erase(name, '-');
                             return name;
                         });

}  // namespace
