#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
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

// A store killed with its last write still in the write-ahead log, then damaged in a page the
// log does not hold: the log keeps the latest progress, so it goes aside with the file (left in
// place, SQLite deletes it when it makes the fresh store), and the pair still reads it.
TEST_F(UserDefaultTest, TheWriteAheadLogGoesAsideWithTheDamagedFile) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dbPath.c_str(), &db), SQLITE_OK);
    sqlite3_exec(db,
                 "CREATE TABLE filler (text TEXT);"
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400)"
                 " INSERT INTO filler SELECT printf('%0100d', i) FROM n;",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        UserDefault::getInstance()->setIntegerForKey("Life", 1);
        std::raise(SIGKILL);
        _exit(0);
    }
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    const std::string writeAheadLog = readBytes(dbPath + "-wal");
    ASSERT_FALSE(writeAheadLog.empty());
    writeBytes(dbPath, std::string(8192, '\x5A'), 4096);  // the filler's pages, which the log does not hold
    const std::string damaged = readBytes(dbPath);
    engine::Clock::setSource([] { return int64_t{1700000000}; });

    UserDefault* store = UserDefault::getInstance();
    const std::string aside = dbPath + ".corrupt-1700000000";
    ASSERT_TRUE(fs::exists(aside)) << "the file was not found damaged";
    EXPECT_TRUE(readBytes(aside) == damaged);
    ASSERT_TRUE(fs::exists(aside + "-wal"));
    EXPECT_TRUE(readBytes(aside + "-wal") == writeAheadLog) << "the write-ahead log changed when it was moved aside";
    EXPECT_EQ(store->getIntegerForKey("Life", 5), 5);
    store->setIntegerForKey("Life", 2);
    EXPECT_EQ(reopen()->getIntegerForKey("Life", 5), 2);

    ASSERT_EQ(sqlite3_open_v2(aside.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    int keptLife = 0;
    auto readFirst = [](void* kept, int, char** values, char**) {
        *static_cast<int*>(kept) = std::atoi(values[0]);
        return 0;
    };
    sqlite3_exec(db, "SELECT value FROM entries WHERE key = 'Life'", readFirst, &keptLife, nullptr);
    sqlite3_close(db);
    EXPECT_EQ(keptLife, 1) << "the copy kept aside lost the last write";
}

// A second damage within the same second once overwrote the copy kept from the first.
TEST_F(UserDefaultTest, KeptCopiesOfDamagedFilesAreNeverOverwritten) {
    engine::Clock::setSource([] { return int64_t{1700000000}; });
    const std::string aside = dbPath + ".corrupt-1700000000";
    std::vector<std::string> damaged;
    for (const char* text : {"first damage", "second damage", "third damage"}) {
        UserDefault::destroyInstance();
        fs::remove(dbPath);
        std::ofstream(dbPath, std::ios::binary) << std::string(5000, '\xA7') << text;
        damaged.push_back(readBytes(dbPath));
        UserDefault::getInstance()->setIntegerForKey("Life", 3);
    }
    EXPECT_TRUE(readBytes(aside) == damaged[0]);
    EXPECT_TRUE(readBytes(aside + "-2") == damaged[1]);
    EXPECT_TRUE(readBytes(aside + "-3") == damaged[2]);
}

// A store that cannot be written once read as a brand-new game. Root may write anywhere, so a
// folder without write access is stood in for by a companion file that cannot be made: a
// write-ahead index that cannot be created (the store opens read-only) or a write-ahead log that
// cannot be opened (opening for writing fails).
class UserDefaultReadOnlyTest : public UserDefaultTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(UserDefaultReadOnlyTest, TheStoreIsReadAndSaysOnceThatProgressCannotBeKept) {
    UserDefault* store = UserDefault::getInstance();
    store->setIntegerForKey("BestStage", 12);
    store->setBoolForKey("Sound", false);
    UserDefault::destroyInstance();
    const std::string companion = dbPath + GetParam();
    ASSERT_FALSE(fs::exists(companion));
    fs::create_directory(companion);
    logLines.clear();

    store = UserDefault::getInstance();
    EXPECT_EQ(store->getIntegerForKey("BestStage", 0), 12);
    EXPECT_FALSE(store->getBoolForKey("Sound", true));
    store->setIntegerForKey("BestStage", 13);
    store->flush();
    store->setIntegerForKey("Life", 2);
    EXPECT_EQ(store->getIntegerForKey("BestStage", 0), 12);
    int saidCannotKeep = 0;
    for (const auto& line : logLines) saidCannotKeep += line.find("cannot be kept") != std::string::npos;
    EXPECT_EQ(saidCannotKeep, 1);

    UserDefault::destroyInstance();
    fs::remove(companion);
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("BestStage", 0), 12);
}

INSTANTIATE_TEST_SUITE_P(Companions, UserDefaultReadOnlyTest, ::testing::Values("-shm", "-wal"),
                         [](const auto& info) { return std::string(info.param).substr(1); });

// SQLite's own error log while it lives: every statement SQLite refuses, a write to a read-only
// database among them. The log can be set only while SQLite is shut down (no connection open).
class SqliteErrorLog {
public:
    SqliteErrorLog() { configure(record, this); }
    ~SqliteErrorLog() { configure(nullptr, nullptr); }
    std::vector<std::string> lines;

private:
    using Callback = void (*)(void*, int, const char*);
    static void configure(Callback callback, void* context) {
        sqlite3_shutdown();
        sqlite3_config(SQLITE_CONFIG_LOG, callback, context);
        sqlite3_initialize();
    }
    static void record(void* context, int code, const char* message) {
        static_cast<SqliteErrorLog*>(context)->lines.push_back(std::string(sqlite3_errstr(code)) + ": " + message);
    }
};

// Each file of a folder with its bytes and time of change.
std::map<std::string, std::pair<std::string, fs::file_time_type>> folderState(const std::string& folder) {
    std::map<std::string, std::pair<std::string, fs::file_time_type>> state;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file())
            state[entry.path().filename()] = {readBytes(entry.path()), entry.last_write_time()};
    return state;
}

// Once found read-only, the store does not even try: SQLite refuses no statement and no file of
// the folder changes, whichever writing call is made.
TEST_P(UserDefaultReadOnlyTest, AReadOnlyStoreAttemptsNoWrite) {
    UserDefault* store = UserDefault::getInstance();
    store->setIntegerForKey("BestStage", 12);
    UserDefault::destroyInstance();
    fs::create_directory(dbPath + GetParam());
    {
        SqliteErrorLog sqliteLog;
        store = UserDefault::getInstance();
        const auto before = folderState(dir);
        EXPECT_EQ(before.count("save.sqlite"), 1u);
        sqliteLog.lines.clear();
        logLines.clear();

        store->setIntegerForKey("BestStage", 13);
        store->setBoolForKey("Sound", false);
        store->deleteValueForKey("BestStage");
        store->flush();
        EXPECT_EQ(store->getIntegerForKey("BestStage", 0), 12);
        EXPECT_EQ(sqliteLog.lines, std::vector<std::string>{});
        EXPECT_EQ(logLines, std::vector<std::string>{});
        EXPECT_TRUE(folderState(dir) == before) << "a file of the store changed";
        UserDefault::destroyInstance();
    }
}

// While another process reads the save, a write and its flush once froze for the busy timeout.
TEST_F(UserDefaultTest, FlushDoesNotWaitForAReaderInAnotherConnection) {
    UserDefault* store = UserDefault::getInstance();
    store->setIntegerForKey("Life", 5);
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open_v2(dbPath.c_str(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM entries;", nullptr, nullptr, nullptr), SQLITE_OK);

    const auto start = std::chrono::steady_clock::now();
    for (int lives = 4; lives >= 0; --lives) {
        store->setIntegerForKey("Life", lives);
        store->flush();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(reader);
    EXPECT_LT(seconds, 0.5);
    EXPECT_EQ(reopen()->getIntegerForKey("Life", 5), 0);
}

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
