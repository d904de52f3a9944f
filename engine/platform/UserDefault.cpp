#include "engine/platform/UserDefault.h"

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>

#include "engine/platform/Clock.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"

namespace engine {

namespace {

UserDefault* sharedInstance = nullptr;
std::string databasePathSetting;

const char* const kBoolType = "bool";
const char* const kIntType = "int";

using Statement = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;

Statement prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        log("UserDefault: cannot prepare '%s': %s", sql, sqlite3_errmsg(db));
    }
    return Statement(statement, sqlite3_finalize);
}

void bindText(sqlite3_stmt* statement, int index, const std::string& text) {
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

bool isDamaged(int resultCode) {
    int primary = resultCode & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Runs the setup that every store needs; returns the first failing result code, or SQLITE_OK.
int configure(sqlite3* db) {
    const char* setup[] = {
        "PRAGMA journal_mode=WAL",
        "PRAGMA synchronous=FULL",
        "CREATE TABLE IF NOT EXISTS entries (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value INTEGER NOT NULL)",
    };
    for (const char* sql : setup) {
        int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return rc;
    }
    return SQLITE_OK;
}

// SQLITE_OK when the whole file reads back as a sound database, SQLITE_CORRUPT when not.
int checkIntegrity(sqlite3* db) {
    sqlite3_busy_timeout(db, 1000);
    Statement check = prepare(db, "PRAGMA quick_check");
    if (!check) return sqlite3_errcode(db);
    int rc = sqlite3_step(check.get());
    if (rc != SQLITE_ROW) return rc;
    auto verdict = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
    return verdict && std::string(verdict) == "ok" ? SQLITE_OK : SQLITE_CORRUPT;
}

// A name for a kept copy that no earlier copy has: ".corrupt-<time>", then "-2", "-3"...
std::string freeAsideName(const std::string& path) {
    const std::string stem = path + ".corrupt-" + std::to_string(Clock::now());
    std::string aside = stem;
    std::error_code error;
    for (int n = 2; std::filesystem::exists(aside, error) || std::filesystem::exists(aside + "-wal", error); ++n) {
        aside = stem + "-" + std::to_string(n);
    }
    return aside;
}

// Keeps the damaged file (and its write-ahead log) for inspection instead of deleting it.
void moveAside(const std::string& path) {
    std::string aside = freeAsideName(path);
    if (std::rename(path.c_str(), aside.c_str()) != 0) {
        log("UserDefault: cannot move '%s' aside", path.c_str());
        return;
    }
    log("UserDefault: moved '%s' to '%s'", path.c_str(), aside.c_str());
    for (const char* companion : {"-wal", "-shm"}) {
        std::string from = path + companion;
        std::error_code error;
        if (std::filesystem::exists(from, error)) std::rename(from.c_str(), (aside + companion).c_str());
    }
}

// False when the store refuses to start a write (read-only file, folder or index); a store
// busy with another writer counts as writable.
bool acceptsWrites(sqlite3* db) {
    int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return rc == SQLITE_OK || (rc & 0xff) == SQLITE_BUSY;
}

std::optional<long long> readValue(sqlite3* db, const std::string& key, const char* type) {
    if (!db) return std::nullopt;
    Statement select = prepare(db, "SELECT value FROM entries WHERE key = ?1 AND type = ?2");
    if (!select) return std::nullopt;
    bindText(select.get(), 1, key);
    bindText(select.get(), 2, type);
    int rc = sqlite3_step(select.get());
    if (rc == SQLITE_ROW) return sqlite3_column_int64(select.get(), 0);
    if (rc != SQLITE_DONE) log("UserDefault: cannot read '%s': %s", key.c_str(), sqlite3_errmsg(db));
    return std::nullopt;
}

// Outside a transaction each statement commits on its own before it returns.
void writeValue(sqlite3* db, const std::string& key, const char* type, long long value) {
    if (!db) {
        log("UserDefault: no database, '%s' is not kept", key.c_str());
        return;
    }
    Statement upsert = prepare(db, "INSERT OR REPLACE INTO entries (key, type, value) VALUES (?1, ?2, ?3)");
    if (!upsert) return;
    bindText(upsert.get(), 1, key);
    bindText(upsert.get(), 2, type);
    sqlite3_bind_int64(upsert.get(), 3, value);
    if (sqlite3_step(upsert.get()) != SQLITE_DONE) {
        log("UserDefault: cannot write '%s': %s", key.c_str(), sqlite3_errmsg(db));
    }
}

}  // namespace

UserDefault* UserDefault::getInstance() {
    if (!sharedInstance) sharedInstance = new UserDefault();
    return sharedInstance;
}

void UserDefault::destroyInstance() {
    delete sharedInstance;
    sharedInstance = nullptr;
}

void UserDefault::setDatabasePath(const std::string& path) {
    databasePathSetting = path;
}

std::string UserDefault::getDatabasePath() {
    if (!databasePathSetting.empty()) return databasePathSetting;
    return FileUtils::getInstance()->getWritablePath() + "/" + kFileName;
}

UserDefault::UserDefault() {
    std::string path = getDatabasePath();
    const int rc = open(path);
    if (isDamaged(rc)) {
        openFresh(path);
    } else if (rc != SQLITE_OK && std::filesystem::exists(path)) {
        openReadOnly(path);
    }
    _readOnly = _db && (sqlite3_db_readonly(_db, "main") == 1 || !acceptsWrites(_db));
    if (_readOnly) log("UserDefault: database '%s' is read-only; progress is read but cannot be kept", path.c_str());
}

UserDefault::~UserDefault() {
    sqlite3_close(_db);
}

int UserDefault::open(const std::string& path) {
    int rc = sqlite3_open_v2(path.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // Check before configuring: a damaged file is kept as it was found.
    if (rc == SQLITE_OK) rc = checkIntegrity(_db);
    if (rc == SQLITE_OK) rc = configure(_db);
    if (rc == SQLITE_OK) return rc;
    log("UserDefault: cannot use database '%s': %s", path.c_str(), sqlite3_errstr(rc));
    sqlite3_close(_db);
    _db = nullptr;
    return rc;
}

void UserDefault::openReadOnly(const std::string& path) {
    // Without write access to the folder the write-ahead log's index cannot be made; an
    // immutable open reads the database file alone.
    const std::string immutable = "file:" + path + "?immutable=1";
    for (const auto& [name, flags] : {std::pair{path, SQLITE_OPEN_READONLY},
                                      std::pair{immutable, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI}}) {
        if (sqlite3_open_v2(name.c_str(), &_db, flags, nullptr) == SQLITE_OK && checkIntegrity(_db) == SQLITE_OK) return;
        sqlite3_close(_db);
        _db = nullptr;
    }
}

void UserDefault::openFresh(const std::string& path) {
    moveAside(path);
    if (open(path) != SQLITE_OK) log("UserDefault: no fresh database at '%s'; values are not kept", path.c_str());
}

bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) {
    auto stored = readValue(_db, key, kBoolType);
    return stored ? *stored != 0 : defaultValue;
}

void UserDefault::setBoolForKey(const std::string& key, bool value) {
    if (_readOnly) return;  // said once, when the store was opened
    writeValue(_db, key, kBoolType, value ? 1 : 0);
    ++_changeCount;
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) {
    auto stored = readValue(_db, key, kIntType);
    return stored ? static_cast<int>(*stored) : defaultValue;
}

void UserDefault::setIntegerForKey(const std::string& key, int value) {
    if (_readOnly) return;
    writeValue(_db, key, kIntType, value);
    ++_changeCount;
}

bool UserDefault::hasKey(const std::string& key) {
    if (!_db) return false;
    Statement select = prepare(_db, "SELECT 1 FROM entries WHERE key = ?1");
    if (!select) return false;
    bindText(select.get(), 1, key);
    return sqlite3_step(select.get()) == SQLITE_ROW;
}

void UserDefault::deleteValueForKey(const std::string& key) {
    if (!_db || _readOnly) return;
    Statement remove = prepare(_db, "DELETE FROM entries WHERE key = ?1");
    if (!remove) return;
    bindText(remove.get(), 1, key);
    ++_changeCount;
    if (sqlite3_step(remove.get()) != SQLITE_DONE) {
        log("UserDefault: cannot delete '%s': %s", key.c_str(), sqlite3_errmsg(_db));
    }
}

void UserDefault::flush() {
    if (!_db || _readOnly) return;
    ++_changeCount;
    // Each commit is already durable (WAL, synchronous=FULL); a passive checkpoint copies what
    // it can without waiting for a reader in another process.
    int rc = sqlite3_wal_checkpoint_v2(_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (rc != SQLITE_OK) log("UserDefault: checkpoint failed: %s", sqlite3_errmsg(_db));
}

}  // namespace engine
