#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/platform/Clock.h"
#include "engine/platform/Log.h"
#include "engine/platform/UserDefault.h"
#include "engine/platform/UserDefaultTransaction.h"
#include "engine/runtime/Director.h"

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

// The value of key as another program reads the file (nullopt when absent or unreadable).
std::optional<long long> storedInteger(const std::string& path, const std::string& key) {
    sqlite3* db = nullptr;
    std::optional<long long> value;
    sqlite3_stmt* select = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT value FROM entries WHERE key = ?1", -1, &select, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(select, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(select) == SQLITE_ROW) value = sqlite3_column_int64(select, 0);
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
    return value;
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

// Reads cost no query: they are answered from what the store read at its opening and wrote
// since. Writes still reach the file at once, and opening the store again reads the file anew
// (as the browser's page does when its tab takes the save over).
TEST_F(UserDefaultTest, ReadsComeFromMemoryWritesReachTheFileAndAReopenReadsItAgain) {
    UserDefault* store = UserDefault::getInstance();
    store->setIntegerForKey("Life", 3);
    store->setBoolForKey("Sound", false);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(dbPath.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other,
                           "UPDATE entries SET value = 1 WHERE key = 'Life';"
                           "INSERT INTO entries (key, type, value) VALUES ('Stage', 'int', 40)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(other);
    EXPECT_EQ(store->getIntegerForKey("Life", 5), 3) << "a read went to the file";
    EXPECT_FALSE(store->hasKey("Stage")) << "a read went to the file";

    store->setIntegerForKey("Life", 2);
    store->deleteValueForKey("Sound");
    EXPECT_EQ(store->getIntegerForKey("Life", 5), 2);
    EXPECT_TRUE(store->getBoolForKey("Sound", true));
    EXPECT_EQ(storedInteger(dbPath, "Life"), 2);
    EXPECT_EQ(storedInteger(dbPath, "Sound"), std::nullopt);

    store = reopen();
    EXPECT_EQ(store->getIntegerForKey("Life", 5), 2);
    EXPECT_EQ(store->getIntegerForKey("Stage", 1), 40);
    EXPECT_TRUE(store->getBoolForKey("Sound", true));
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
        "it's", "\"quoted\"", "x'); DROP TABLE entries; --", "a' OR '1'='1", "Tessolin_StarWithStage%d",
    };
    UserDefault* store = UserDefault::getInstance();
    store->setIntegerForKey("Other", 42);
    for (size_t i = 0; i < keys.size(); ++i) store->setIntegerForKey(keys[i], static_cast<int>(i) + 1);

    store = reopen();
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(store->getIntegerForKey(keys[i], 0), static_cast<int>(i) + 1) << keys[i];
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

// A database whose table of values has another shape than the store's.
void makeTable(const std::string& path, const char* table) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, table, nullptr, nullptr, nullptr);
    sqlite3_close(db);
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
                                           Damage{"ScribbledPages", scribbleOverPages},
                                           Damage{"TableWithMissingColumns",
                                                  [](const std::string& path) {
                                                      makeTable(path, "CREATE TABLE entries (key TEXT PRIMARY KEY)");
                                                  }}),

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

// While another process reads the save, a write and its flush once froze for the busy timeout;
// now they must land in the file while the reader still holds its transaction.
TEST_F(UserDefaultTest, WritesAndFlushesLandWhileAReaderInAnotherConnectionHoldsItsTransaction) {
    UserDefault* store = UserDefault::getInstance();
    store->setIntegerForKey("Life", 5);
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open_v2(dbPath.c_str(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM entries;", nullptr, nullptr, nullptr), SQLITE_OK);

    for (int lives = 4; lives >= 0; --lives) {
        store->setIntegerForKey("Life", lives);
        store->flush();
    }
    EXPECT_EQ(store->getWaitingChangeCount(), 0u);
    EXPECT_EQ(storedInteger(dbPath, "Life"), std::optional<long long>(0));
    sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(reader);
    EXPECT_EQ(reopen()->getIntegerForKey("Life", 5), 0);
}

// Something in the way of the store's writes, put there before the game opens it and taken away
// while the game runs: another program's lock (the sqlite3 shell with BEGIN EXCLUSIVE left open, a
// backup tool, a second copy of the game) or a disk without room.
struct Obstacle {
    const char* name;
    void (*putInTheWay)(const std::string& path, sqlite3*& other);
    void (*takeAway)(sqlite3*& other);
    // What the log line calls it.
    const char* cause;
};
void PrintTo(const Obstacle& c, std::ostream* out) { *out << c.name; }

void holdLock(const std::string& path, sqlite3*& other, const char* statements) {
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, statements, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(other);
}

void releaseLock(sqlite3*& other) {
    if (!sqlite3_get_autocommit(other)) sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    other = nullptr;
}

// The file size limit stands in for a full disk: writes beyond it fail as they would with no room.
void fillTheDisk(const std::string&, sqlite3*&) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
}

void makeRoom(sqlite3*&) {
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, SIG_DFL);
}

class UserDefaultObstacleTest : public UserDefaultTest, public ::testing::WithParamInterface<Obstacle> {
protected:
    void TearDown() override {
        if (other) releaseLock(other);
        makeRoom(other);
        UserDefaultTest::TearDown();
    }
    sqlite3* other = nullptr;
};

// The writes must neither wait for the lock (the test's own thread holds it, so a write that
// waited for it would hang) nor be dropped; reads see them at once and the running game writes
// them, in order, once the obstacle is gone.
TEST_P(UserDefaultObstacleTest, ChangesWaitInMemoryAndAreWrittenInOrderWhenTheStoreCanTakeThem) {
    const Obstacle& obstacle = GetParam();
    int64_t now = 1700000000;
    engine::Clock::setSource([&now] { return now; });
    UserDefault* store = UserDefault::getInstance();
    store->setIntegerForKey("BestStage", 12);
    store->setIntegerForKey("Gone", 1);
    UserDefault::destroyInstance();
    obstacle.putInTheWay(dbPath, other);
    logLines.clear();

    store = UserDefault::getInstance();
    EXPECT_EQ(store->getIntegerForKey("BestStage", 0), 12);
    store->setIntegerForKey("BestStage", 13);
    store->setIntegerForKey("CurrentStage", 14);
    store->deleteValueForKey("Gone");
    store->setIntegerForKey("BestStage", 15);
    store->flush();
    store->setBoolForKey("Sound", false);
    EXPECT_EQ(store->getIntegerForKey("BestStage", 0), 15);
    EXPECT_EQ(store->getIntegerForKey("CurrentStage", 1), 14);
    EXPECT_FALSE(store->hasKey("Gone"));
    EXPECT_FALSE(store->getBoolForKey("Sound", true));
    EXPECT_TRUE(logMentions(obstacle.cause));
    EXPECT_FALSE(logMentions("read-only"));

    obstacle.takeAway(other);
    ++now;
    engine::Director::getInstance()->mainLoop(1.0f / 60);
    EXPECT_EQ(storedInteger(dbPath, "BestStage"), std::optional<long long>(15));
    EXPECT_EQ(storedInteger(dbPath, "CurrentStage"), std::optional<long long>(14));
    EXPECT_EQ(storedInteger(dbPath, "Sound"), std::optional<long long>(0));
    EXPECT_EQ(storedInteger(dbPath, "Gone"), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Obstacles, UserDefaultObstacleTest,
    ::testing::Values(
        Obstacle{"WriterInWalMode",
                 [](const std::string& path, sqlite3*& other) { holdLock(path, other, "BEGIN EXCLUSIVE"); },
                 releaseLock, "busy"},
        Obstacle{"WriterInRollbackJournalMode",
                 [](const std::string& path, sqlite3*& other) {
                     holdLock(path, other, "PRAGMA journal_mode=DELETE; BEGIN EXCLUSIVE");
                 },
                 releaseLock, "busy"},
        Obstacle{"ExclusiveLockingMode",
                 [](const std::string& path, sqlite3*& other) {
                     holdLock(
                         path, other,
                         "PRAGMA locking_mode=EXCLUSIVE; INSERT OR REPLACE INTO entries VALUES ('Other', 'int', 1)");
                 },
                 releaseLock, "busy"},
        Obstacle{"FullDisk", fillTheDisk, makeRoom, "disk is full"}),
    [](const auto& info) { return std::string(info.param.name); });

// Something that is not a file where the store should be: the launch must not wait on it (SQLite
// would wait forever opening a FIFO); it is moved aside and a fresh store works.
struct StandIn {
    const char* name;
    void (*make)(const std::string& path);
};
void PrintTo(const StandIn& c, std::ostream* out) { *out << c.name; }

class UserDefaultStandInTest : public UserDefaultTest, public ::testing::WithParamInterface<StandIn> {};

TEST_P(UserDefaultStandInTest, IsMovedAsideWithoutWaitingAndAFreshStoreWorks) {
    GetParam().make(dbPath);
    engine::Clock::setSource([] { return int64_t{1700000000}; });
    auto opened = std::async(std::launch::async, [] { return UserDefault::getInstance(); });
    ASSERT_EQ(opened.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "the launch waits";
    UserDefault* store = opened.get();
    EXPECT_TRUE(fs::exists(dbPath + ".corrupt-1700000000"));
    EXPECT_TRUE(logMentions("not a regular file"));
    store->setIntegerForKey("Life", 2);
    EXPECT_EQ(reopen()->getIntegerForKey("Life", 5), 2);
    EXPECT_TRUE(fs::is_regular_file(dbPath));
}

INSTANTIATE_TEST_SUITE_P(
    Files, UserDefaultStandInTest,
    ::testing::Values(StandIn{"NamedPipe", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); }},
                      StandIn{"Folder", [](const std::string& path) { fs::create_directory(path); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Quitting waits a bounded time for a lock to go: changes are written when it goes in time; when
// it does not, they are kept aside and the next launch writes them.
TEST_F(UserDefaultTest, ClosingWaitsForTheLockAndKeepsAsideWhatItCannotWrite) {
    UserDefault::getInstance()->setIntegerForKey("BestStage", 12);
    for (bool lockGoes : {true, false}) {
        SCOPED_TRACE(lockGoes ? "the lock goes" : "the lock stays");
        sqlite3* other = nullptr;
        holdLock(dbPath, other, "BEGIN EXCLUSIVE");
        UserDefault::getInstance()->setIntegerForKey("BestStage", lockGoes ? 20 : 30);
        logLines.clear();
        std::thread releaser;
        if (lockGoes)
            releaser = std::thread([&other] {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                releaseLock(other);
            });
        UserDefault::destroyInstance();
        if (releaser.joinable()) releaser.join();
        if (other) releaseLock(other);
        EXPECT_EQ(storedInteger(dbPath, "BestStage"), std::optional<long long>(20));
        EXPECT_EQ(logMentions("kept aside"), !lockGoes);
        EXPECT_FALSE(logMentions("could not be kept"));
    }
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("BestStage", 0), 30);
    EXPECT_EQ(storedInteger(dbPath, "BestStage"), std::optional<long long>(30));
    EXPECT_FALSE(fs::exists(dbPath + "-aside")) << "the changes kept aside are written twice";
}

// A kill while another program holds the store's lock: the changes the store could not take were
// kept aside before the writes returned, and the next launch puts them in the store, in order.
TEST_F(UserDefaultTest, ChangesMadeUnderAnotherProgramsLockSurviveAKill) {
    UserDefault::getInstance()->setIntegerForKey("CurrentStage", 10);
    UserDefault::destroyInstance();
    sqlite3* other = nullptr;
    holdLock(dbPath, other, "BEGIN EXCLUSIVE");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        UserDefault* store = UserDefault::getInstance();
        store->setIntegerForKey("CurrentStage", 11);
        store->raiseIntegerForKey("BestStage", 11);
        store->deleteValueForKey("Gone");
        store->setIntegerForKey("CurrentStage", 12);
        store->raiseIntegerForKey("BestStage", 12);
        std::raise(SIGKILL);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(storedInteger(dbPath, "BestStage"), std::nullopt);
    releaseLock(other);

    UserDefault* store = UserDefault::getInstance();
    EXPECT_EQ(store->getIntegerForKey("CurrentStage", 0), 12);
    EXPECT_EQ(store->getIntegerForKey("BestStage", 0), 12);
    EXPECT_EQ(storedInteger(dbPath, "CurrentStage"), std::optional<long long>(12));
    EXPECT_EQ(storedInteger(dbPath, "BestStage"), std::optional<long long>(12));
    EXPECT_FALSE(fs::exists(dbPath + "-aside"));
    // Each change at most once: the next launch finds nothing more to put back.
    store->setIntegerForKey("CurrentStage", 3);
    EXPECT_EQ(reopen()->getIntegerForKey("CurrentStage", 0), 3);
}

// A first launch on a full disk cannot make the store: the session's changes wait (reads see
// them) and the store is made with them once there is room.
TEST_F(UserDefaultTest, AStoreThatCouldNotBeMadeIsMadeAtTheNextChanceWithTheSessionsChanges) {
    int64_t now = 1700000000;
    engine::Clock::setSource([&now] { return now; });
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    const rlim_t room = limit.rlim_cur;
    limit.rlim_cur = 0;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    UserDefault* store = UserDefault::getInstance();
    store->setIntegerForKey("BestStage", 4);
    store->setBoolForKey("Sound", false);
    EXPECT_EQ(store->getIntegerForKey("BestStage", 0), 4);
    EXPECT_FALSE(logMentions("keeps nothing"));
    limit.rlim_cur = room;
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, SIG_DFL);

    ++now;
    engine::Director::getInstance()->mainLoop(1.0f / 60);
    EXPECT_EQ(storedInteger(dbPath, "BestStage"), std::optional<long long>(4));
    EXPECT_EQ(storedInteger(dbPath, "Sound"), std::optional<long long>(0));
}

// Runs `check` in a child process that cannot write `folder` (as nobody when the tests run as
// root, who may write anywhere); returns what the child found wrong.
std::string inReadOnlyFolder(const std::string& folder, const std::function<std::string()>& check) {
    fs::permissions(fs::path(folder).parent_path(),
                    fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    for (const auto& entry : fs::directory_iterator(folder))
        fs::permissions(entry.path(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    int channel[2];
    if (pipe(channel) != 0) return "no pipe";
    pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        std::string problem;
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) problem = "cannot become nobody";
        if (problem.empty()) problem = check();
        if (write(channel[1], problem.data(), problem.size()) < 0) _exit(2);
        _exit(0);
    }
    close(channel[1]);
    std::string problem;
    char buffer[512];
    for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;) problem.append(buffer, n);
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    fs::permissions(folder, fs::perms::owner_all);
    return problem;
}

// Copies the store while `writer` holds it in the state given, so the copy holds that state.
void copyStore(const std::string& from, const std::string& to) {
    for (const char* companion : {"", "-wal", "-journal"})
        if (fs::exists(from + companion)) fs::copy_file(from + companion, to + companion);
}

// A store in a folder that cannot be written, in the states a player's folder may hold it in:
// folders whose names mean something in a URI, a write-ahead log without its index, a rollback
// journal left by a crash. Each must show the progress it holds and say it cannot be kept.
struct ReadOnlyFolder {
    const char* name;
    const char* folder;
    // Leaves the store at `path` holding BestStage 30 in the state of the case.
    void (*prepare)(const std::string& path);
    // TMPDIR while the store opens (where copies of the store would go); unset: the usual one.
    const char* temporaryFolder = nullptr;
};
void PrintTo(const ReadOnlyFolder& c, std::ostream* out) { *out << c.name; }

void execOn(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

const char* const kSeed =
    "CREATE TABLE IF NOT EXISTS entries (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value INTEGER NOT NULL);"
    "INSERT OR REPLACE INTO entries VALUES ('BestStage', 'int', 30);";

void closedStore(const std::string& path) {
    execOn(path, "PRAGMA journal_mode=WAL");
    execOn(path, kSeed);
}

// The last change is only in the write-ahead log: the database file alone holds BestStage 12.
void logWithoutItsIndex(const std::string& path) {
    const std::string work = path + ".work";
    execOn(work, "PRAGMA journal_mode=WAL");
    execOn(work,
           "CREATE TABLE entries (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value INTEGER NOT NULL);"
           "INSERT INTO entries VALUES ('BestStage', 'int', 12)");
    sqlite3* db = nullptr;
    sqlite3_open(work.c_str(), &db);
    sqlite3_exec(db, "PRAGMA wal_autocheckpoint=0; UPDATE entries SET value = 30 WHERE key = 'BestStage'", nullptr,
                 nullptr, nullptr);
    copyStore(work, path);
    sqlite3_close(db);
}

// A crash in the middle of a commit: the file holds half of a change to BestStage 99, the hot
// journal what rolls it back to 30.
void hotJournal(const std::string& path) {
    const std::string work = path + ".work";
    execOn(work, "PRAGMA journal_mode=DELETE");
    execOn(work, kSeed);
    execOn(work,
           "CREATE TABLE filler (text TEXT);"
           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400)"
           " INSERT INTO filler SELECT printf('%0200d', i) FROM n;");
    sqlite3* db = nullptr;
    sqlite3_open(work.c_str(), &db);
    // A cache of a few pages spills the change into the file before the commit.
    sqlite3_exec(db, "PRAGMA cache_size=2; BEGIN; UPDATE entries SET value = 99; UPDATE filler SET text = 'x' || text",
                 nullptr, nullptr, nullptr);
    copyStore(work, path);
    sqlite3_close(db);
}

class UserDefaultReadOnlyFolderTest : public UserDefaultTest, public ::testing::WithParamInterface<ReadOnlyFolder> {};

TEST_P(UserDefaultReadOnlyFolderTest, ShowsTheProgressItHoldsAndSaysItCannotBeKept) {
    const ReadOnlyFolder& c = GetParam();
    const std::string folder = dir + "/" + c.folder;
    fs::create_directory(folder);
    const std::string path = folder + "/save.sqlite";
    c.prepare(path);
    fs::remove(path + ".work");
    fs::remove(path + ".work-wal");
    if (c.prepare == hotJournal) ASSERT_TRUE(fs::exists(path + "-journal"));
    if (c.prepare == logWithoutItsIndex) ASSERT_GT(fs::file_size(path + "-wal"), 0u);
    UserDefault::setDatabasePath(path);
    const std::string problem = inReadOnlyFolder(folder, [this, &c] {
        if (c.temporaryFolder) setenv("TMPDIR", c.temporaryFolder, 1);
        logLines.clear();
        UserDefault* store = UserDefault::getInstance();
        std::string found;
        const int best = store->getIntegerForKey("BestStage", 0);
        if (best != 30) found += "best stage " + std::to_string(best) + " instead of 30; ";
        store->setIntegerForKey("BestStage", 31);
        if (!logMentions("cannot be kept")) found += "no line saying that progress cannot be kept; ";
        UserDefault::destroyInstance();
        return found;
    });
    EXPECT_EQ(problem, "");
}

INSTANTIATE_TEST_SUITE_P(Folders, UserDefaultReadOnlyFolderTest,
                         ::testing::Values(ReadOnlyFolder{"QuestionMark", "a?b", closedStore},
                                           ReadOnlyFolder{"Hash", "a#b", closedStore},
                                           ReadOnlyFolder{"PercentEscape", "pct%41", closedStore},
                                           ReadOnlyFolder{"WriteAheadLogWithoutItsIndex", "plain", logWithoutItsIndex},
                                           ReadOnlyFolder{"WriteAheadLogWithoutItsIndexNorATemporaryFolder", "plain",
                                                          logWithoutItsIndex, "/nonexistent"},
                                           ReadOnlyFolder{"HotRollbackJournal", "plain", hotJournal}),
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

namespace {

// Runs SQL on the store's file as another program would; fails the test when it is refused.
void runElsewhere(const std::string& path, const char* sql) {
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(other, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql << ": " << sqlite3_errmsg(other);
    sqlite3_close(other);
}

// Another writer (a second copy of the game, an edit) changes the key after this process has read
// the file; the write of a value that may only grow or only shrink keeps the better of the two.
struct MergedWrite {
    const char* name;
    const char* storedElsewhere;  // SQL run by the other writer
    bool lower;                   // lowerIntegerForKey, else raiseIntegerForKey
    int written;
    long long kept;
};
void PrintTo(const MergedWrite& c, std::ostream* out) { *out << c.name; }

class UserDefaultMergeTest : public UserDefaultTest, public ::testing::WithParamInterface<MergedWrite> {};

TEST_P(UserDefaultMergeTest, TheStoredValueNeverMovesTheWrongWay) {
    const MergedWrite& write = GetParam();
    UserDefault* store = UserDefault::getInstance();
    store->setIntegerForKey("Key", 10);
    runElsewhere(dbPath, write.storedElsewhere);
    if (write.lower)
        store->lowerIntegerForKey("Key", write.written);
    else
        store->raiseIntegerForKey("Key", write.written);
    EXPECT_EQ(storedInteger(dbPath, "Key"), std::optional<long long>(write.kept));
    EXPECT_EQ(store->getIntegerForKey("Key", -1), write.kept);
    EXPECT_EQ(reopen()->getIntegerForKey("Key", -1), write.kept);
}

INSTANTIATE_TEST_SUITE_P(Writes, UserDefaultMergeTest,
                         ::testing::Values(MergedWrite{"RaiseBelowAGreaterValueWrittenElsewhere",
                                                       "UPDATE entries SET value = 12", false, 11, 12},
                                           MergedWrite{"RaiseAboveIt", "UPDATE entries SET value = 12", false, 13, 13},
                                           MergedWrite{"LowerAboveASmallerValueWrittenElsewhere",
                                                       "UPDATE entries SET value = 5", true, 7, 5},
                                           MergedWrite{"LowerBelowIt", "UPDATE entries SET value = 5", true, 4, 4},
                                           MergedWrite{"LowerOverNothingKeptYet", "UPDATE entries SET value = 0", true,
                                                       7, 7}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// The changes of one transaction scope reach the file together at its end, or not at all: when
// the file refuses one of them (here a trigger; an I/O error does the same), none is in the file,
// the store holds no lock, reads still see them, and they are written once the file takes them.
TEST_F(UserDefaultTest, AScopeIsWrittenWholeOrNotAtAllAndAFailedWriteIsRolledBack) {
    int64_t now = 1700000000;
    engine::Clock::setSource([&now] { return now; });
    UserDefault* store = UserDefault::getInstance();
    store->setIntegerForKey("Life", 5);
    runElsewhere(dbPath,
                 "CREATE TRIGGER refuse BEFORE INSERT ON entries WHEN NEW.key = 'Life' AND NEW.value = 4 "
                 "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    {
        engine::UserDefaultTransaction oneEvent;
        store->setIntegerForKey("LifeTime", 1700000000);
        EXPECT_EQ(storedInteger(dbPath, "LifeTime"), std::nullopt) << "written before the scope ended";
        store->setIntegerForKey("Life", 4);
    }
    EXPECT_EQ(storedInteger(dbPath, "LifeTime"), std::nullopt) << "half of the scope is in the file";
    EXPECT_EQ(storedInteger(dbPath, "Life"), std::optional<long long>(5));
    EXPECT_EQ(store->getIntegerForKey("Life", 0), 4);
    EXPECT_EQ(store->getIntegerForKey("LifeTime", 0), 1700000000);

    // No transaction was left open: another program can write, and the next try starts afresh.
    runElsewhere(dbPath, "DROP TRIGGER refuse");
    ++now;
    engine::Director::getInstance()->mainLoop(1.0f / 60);
    EXPECT_EQ(storedInteger(dbPath, "LifeTime"), std::optional<long long>(1700000000));
    EXPECT_EQ(storedInteger(dbPath, "Life"), std::optional<long long>(4));
}
