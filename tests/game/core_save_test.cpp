#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <string>

#include "engine/platform/UserDefault.h"
#include "game/save/PrivateUserDefault.h"
#include "tests/game/support/GameHarness.h"

namespace {
// key -> (type, value) as the store's database holds them.
std::map<std::string, std::pair<std::string, long long>> rawEntries(const std::string& databasePath) {
    std::map<std::string, std::pair<std::string, long long>> entries;
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(databasePath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT key, type, value FROM entries", -1, &statement, nullptr), SQLITE_OK);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        entries[reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))] = {
            reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)), sqlite3_column_int64(statement, 2)};
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return entries;
}
}  // namespace

TEST(SaveStore, FreshInstallationGivesTheDefaults) {
    GameHarness game;
    EXPECT_TRUE(PrivateUserDefault::getSound());
    EXPECT_EQ(PrivateUserDefault::getCurrentStage(), 1);
    EXPECT_EQ(PrivateUserDefault::getBestStage(), 0);
    EXPECT_EQ(PrivateUserDefault::getLife(), 5);
    EXPECT_EQ(PrivateUserDefault::getLifeTime(), 0);
    for (int stage : {1, 7, 17, 100}) {
        EXPECT_EQ(PrivateUserDefault::getStar(stage), 0) << stage;
        EXPECT_EQ(PrivateUserDefault::getBestTurns(stage), 0) << stage;
    }
}

TEST(SaveStore, KeyNamesArePrefixedAndFormatted) {
    EXPECT_EQ(PrivateUserDefault::getKeyName("Sound"), "Tessolin_Sound");
    EXPECT_EQ(PrivateUserDefault::getKeyName("StarWithStage%d", 7), "Tessolin_StarWithStage7");
    EXPECT_EQ(PrivateUserDefault::getKeyName("StarWithStage%d", 17), "Tessolin_StarWithStage17");
}

// Each write lands in the database under its raw key and type, and a stored value that
// equals zero or false is read back as itself, not as the default.
TEST(SaveStore, WritesAreStoredUnderTheirRawKeysAndTypes) {
    GameHarness game;
    PrivateUserDefault::setSound(false);
    PrivateUserDefault::setCurrentStage(0);
    PrivateUserDefault::setBestStage(41);
    PrivateUserDefault::setLife(0);
    PrivateUserDefault::setLifeTime(1767225600);
    PrivateUserDefault::setStar(12, 3);
    PrivateUserDefault::setStar(1, 0);
    PrivateUserDefault::setBestTurns(12, 9);

    // Nothing is cached: a reopened store reads the same values.
    engine::UserDefault::destroyInstance();
    EXPECT_FALSE(PrivateUserDefault::getSound());
    EXPECT_EQ(PrivateUserDefault::getCurrentStage(), 0);
    EXPECT_EQ(PrivateUserDefault::getBestStage(), 41);
    EXPECT_EQ(PrivateUserDefault::getLife(), 0);
    EXPECT_EQ(PrivateUserDefault::getLifeTime(), 1767225600);
    EXPECT_EQ(PrivateUserDefault::getStar(12), 3);
    EXPECT_EQ(PrivateUserDefault::getStar(1), 0);
    EXPECT_EQ(PrivateUserDefault::getStar(2), 0);
    EXPECT_EQ(PrivateUserDefault::getBestTurns(12), 9);
    EXPECT_EQ(PrivateUserDefault::getStar(12), 3);  // a key beside the stars, not over them

    const auto entries = rawEntries(game.databasePath());
    const std::map<std::string, std::pair<std::string, long long>> expected = {
        {"Tessolin_Sound", {"bool", 0}},
        {"Tessolin_CurrentStage", {"int", 0}},
        {"Tessolin_BestStage", {"int", 41}},
        {"Tessolin_CurrentLife", {"int", 0}},
        {"Tessolin_LifeTime", {"int", 1767225600}},
        {"Tessolin_StarWithStage12", {"int", 3}},
        {"Tessolin_StarWithStage1", {"int", 0}},
        {"Tessolin_BestTurnsWithStage12", {"int", 9}},
    };
    ASSERT_EQ(entries.size(), expected.size());
    for (const auto& [key, entry] : expected) {
        ASSERT_TRUE(entries.count(key)) << key;
        EXPECT_EQ(entries.at(key), entry) << key;
    }
}

// A write is on disk before the call returns: another connection sees it at once.
TEST(SaveStore, EveryWriteIsVisibleToAnotherReaderAtOnce) {
    GameHarness game;
    PrivateUserDefault::setLife(2);
    EXPECT_EQ(rawEntries(game.databasePath()).at("Tessolin_CurrentLife").second, 2);
    PrivateUserDefault::setLife(3);
    EXPECT_EQ(rawEntries(game.databasePath()).at("Tessolin_CurrentLife").second, 3);
}

