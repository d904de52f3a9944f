#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/platform/Clock.h"
#include "engine/platform/Log.h"
#include "engine/platform/UserDefault.h"

using engine::UserDefault;
namespace fs = std::filesystem;

namespace {

class UserDefaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/userdefault-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        dbPath = dir + "/save.sqlite";
        UserDefault::setDatabasePath(dbPath);
        engine::Log::setSink([this](const std::string& line) { logLines.push_back(line); });
    }

    void TearDown() override {
        UserDefault::destroyInstance();
        UserDefault::setDatabasePath("");
        engine::Log::setSink(nullptr);
        engine::Clock::setSource(nullptr);
        fs::remove_all(dir);
    }

    UserDefault* reopen() {
        UserDefault::destroyInstance();
        return UserDefault::getInstance();
    }

    bool logMentions(const std::string& text) const {
        for (const auto& line : logLines)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    std::string dir;
    std::string dbPath;
    std::vector<std::string> logLines;
};

void writeBytes(const std::string& path, const std::string& bytes, std::streamoff offset = 0) {
    std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
    if (!out) out.open(path, std::ios::binary | std::ios::out);
    out.seekp(offset);
    out << bytes;
}

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(UserDefaultTest, AbsentKeysGiveTheDefaultAndStoredZeroOrFalseIsAValue) {
    UserDefault* store = UserDefault::getInstance();
    EXPECT_EQ(store->getIntegerForKey("Life", 5), 5);
    EXPECT_TRUE(store->getBoolForKey("Sound", true));
    EXPECT_FALSE(store->hasKey("Life"));

    store->setIntegerForKey("Life", 0);
    store->setBoolForKey("Sound", false);
    EXPECT_EQ(store->getIntegerForKey("Life", 5), 0);
    EXPECT_FALSE(store->getBoolForKey("Sound", true));
    EXPECT_TRUE(store->hasKey("Life"));

    store->deleteValueForKey("Life");
    EXPECT_EQ(store->getIntegerForKey("Life", 5), 5);
}

TEST_F(UserDefaultTest, ValuesOutliveTheInstanceAndTheLastWriteWins) {
    UserDefault* store = UserDefault::getInstance();
    store->setIntegerForKey("Stage", 12);
    store->setIntegerForKey("Stage", 13);
    store->setIntegerForKey("Negative", -2147483647 - 1);
    store->setBoolForKey("Sound", false);
    store->flush();

    store = reopen();
    EXPECT_EQ(store->getIntegerForKey("Stage", 1), 13);
    EXPECT_EQ(store->getIntegerForKey("Negative", 0), -2147483647 - 1);
    EXPECT_FALSE(store->getBoolForKey("Sound", true));
}

// A front end that keeps the files elsewhere copies them when this count moves: every call that
// changes the files must move it, and reads must not (a copy per frame would be wasted).
TEST_F(UserDefaultTest, TheChangeCountMovesWithEveryChangeAndNotWithReads) {
    UserDefault* store = UserDefault::getInstance();
    unsigned long count = store->getChangeCount();
    store->getIntegerForKey("Stage", 1);
    store->getBoolForKey("Sound", true);
    store->hasKey("Stage");
    EXPECT_EQ(store->getChangeCount(), count);

    store->setIntegerForKey("Stage", 3);
    EXPECT_GT(store->getChangeCount(), count);
    count = store->getChangeCount();
    store->setBoolForKey("Sound", false);
    EXPECT_GT(store->getChangeCount(), count);
    count = store->getChangeCount();
    store->deleteValueForKey("Stage");
    EXPECT_GT(store->getChangeCount(), count);
    count = store->getChangeCount();
    store->flush();
    EXPECT_GT(store->getChangeCount(), count);
}

TEST_F(UserDefaultTest, AValueOfTheOtherTypeReadsAsTheDefault) {
    UserDefault* store = UserDefault::getInstance();
    store->setIntegerForKey("Number", 1);
    store->setBoolForKey("Flag", true);
    EXPECT_FALSE(store->getBoolForKey("Number", false));
    EXPECT_EQ(store->getIntegerForKey("Flag", 7), 7);

    // Rewriting a key with the other type replaces it.
    store->setBoolForKey("Number", true);
    EXPECT_TRUE(store->getBoolForKey("Number", false));
    EXPECT_EQ(store->getIntegerForKey("Number", 9), 9);
}

TEST_F(UserDefaultTest, AWriteSurvivesTheProcessBeingKilledRightAfterIt) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        UserDefault::getInstance()->setIntegerForKey("Life", 3);
        UserDefault::getInstance()->setBoolForKey("Sound", false);
        std::raise(SIGKILL);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(WTERMSIG(status), SIGKILL);

    UserDefault* store = UserDefault::getInstance();
    EXPECT_EQ(store->getIntegerForKey("Life", 5), 3);
    EXPECT_FALSE(store->getBoolForKey("Sound", true));
}

TEST_F(UserDefaultTest, KeysAreDataNotSql) {
    const std::vector<std::string> keys = {
        "it's",
        "\"quoted\"",
        "x'); DROP TABLE entries; --",
        "a' OR '1'='1",
        "Tessolin_StarWithStage%d",
    };
    UserDefault* store = UserDefault::getInstance();
    store->setIntegerForKey("Other", 42);
    for (size_t i = 0; i < keys.size(); ++i) store->setIntegerForKey(keys[i], static_cast<int>(i) + 1);

    store = reopen();
    for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(store->getIntegerForKey(keys[i], 0), static_cast<int>(i) + 1) << keys[i];
    EXPECT_EQ(store->getIntegerForKey("Other", 0), 42);
    EXPECT_FALSE(store->hasKey("a"));
}

// A database file that is damaged in different ways; each is kept aside and replaced.
struct Damage {
    const char* name;
    void (*apply)(const std::string& path);
};
void PrintTo(const Damage& c, std::ostream* out) { *out << c.name; }

void overwriteWithGarbage(const std::string& path) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(5000, '\xA7') << "not a database";
}

// Keeps the header (still a database) but scribbles over the table's pages.
void scribbleOverPages(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE filler (text TEXT);"
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400)"
                 " INSERT INTO filler SELECT printf('%0100d', i) FROM n;",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    writeBytes(path, std::string(8192, '\x5A'), 4096);
}

class UserDefaultDamageTest : public UserDefaultTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(UserDefaultDamageTest, TheDamagedFileIsKeptAsideAndAFreshStoreWorks) {
    GetParam().apply(dbPath);
    const std::string damaged = readBytes(dbPath);
    engine::Clock::setSource([] { return int64_t{1700000000}; });

    UserDefault* store = UserDefault::getInstance();
    const std::string aside = dbPath + ".corrupt-1700000000";
    ASSERT_TRUE(fs::exists(aside));
    EXPECT_TRUE(readBytes(aside) == damaged) << "the damaged file changed when it was moved aside";
    EXPECT_TRUE(logMentions(dbPath));

    EXPECT_EQ(store->getIntegerForKey("Life", 5), 5);
    store->setIntegerForKey("Life", 2);
    store = reopen();
    EXPECT_EQ(store->getIntegerForKey("Life", 5), 2);
}

INSTANTIATE_TEST_SUITE_P(Files, UserDefaultDamageTest,
                         ::testing::Values(Damage{"Garbage", overwriteWithGarbage},
                                           Damage{"ScribbledPages", scribbleOverPages}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UserDefaultTest, AnUnreachableFileGivesDefaultsWithoutCrashing) {
    const std::string path = dir + "/missing-folder/save.sqlite";
    UserDefault::setDatabasePath(path);
    UserDefault* store = UserDefault::getInstance();
    store->setIntegerForKey("Life", 1);
    EXPECT_EQ(store->getIntegerForKey("Life", 5), 5);
    store->flush();
    EXPECT_TRUE(logMentions(path));
}

}  // namespace
