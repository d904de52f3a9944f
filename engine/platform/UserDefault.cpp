#include "engine/platform/UserDefault.h"

#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "engine/platform/Clock.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "engine/platform/UserDefaultKeptAside.h"

namespace engine {

namespace {

UserDefault* sharedInstance = nullptr;
std::string databasePathSetting;

const char* const kBoolType = "bool";
const char* const kIntType = "int";

// How long opening the store at launch waits for another program's lock; later tries never wait.
constexpr int LAUNCH_LOCK_WAIT_MS = 100;
// How long closing waits for changes that the store could not take yet.
constexpr double CLOSE_WAIT_SECONDS = 2;
constexpr auto CLOSE_RETRY_PAUSE = std::chrono::milliseconds(50);

using Statement = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;

Statement prepare(sqlite3* db, const char* sql, int* resultCode = nullptr) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (resultCode) *resultCode = rc;
    return Statement(statement, sqlite3_finalize);
}

void bindText(sqlite3_stmt* statement, int index, const std::string& text) {
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

bool isDamaged(int resultCode) {
    int primary = resultCode & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

UserDefault::Hold holdFor(int resultCode, int systemError) {
    const int primary = resultCode & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) return UserDefault::Hold::BUSY;
    const bool noRoom = systemError == ENOSPC || systemError == EFBIG || systemError == EDQUOT;
    if (primary == SQLITE_FULL || (primary == SQLITE_IOERR && noRoom)) return UserDefault::Hold::DISK_FULL;
    return UserDefault::Hold::OTHER;
}

const char* describe(UserDefault::Hold hold) {
    switch (hold) {
        case UserDefault::Hold::BUSY:
            return "is busy: another program holds its lock";
        case UserDefault::Hold::DISK_FULL:
            return "cannot grow: the disk is full";
        default:
            return "cannot be written now";
    }
}

// Runs the setup that every store needs; returns the first failing result code, or SQLITE_OK.
int configure(sqlite3* db) {
    const char* setup[] = {
        "PRAGMA journal_mode=WAL",
        "PRAGMA synchronous=FULL",
        "CREATE TABLE IF NOT EXISTS entries (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value INTEGER NOT "
        "NULL)",
    };
    for (const char* sql : setup) {
        int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return rc;
    }
    return SQLITE_OK;
}

// SQLITE_OK when the whole file reads back as a sound database, SQLITE_CORRUPT when not.
int checkIntegrity(sqlite3* db) {
    int rc = SQLITE_OK;
    Statement check = prepare(db, "PRAGMA quick_check", &rc);
    if (!check) return rc;
    rc = sqlite3_step(check.get());
    if (rc != SQLITE_ROW) return rc;
    auto verdict = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
    return verdict && std::string(verdict) == "ok" ? SQLITE_OK : SQLITE_CORRUPT;
}

// SQLITE_OK when the table of values is missing (a new store) or has the columns the store
// reads and writes; another shape (an older or foreign table) is damage.
int checkShape(sqlite3* db) {
    int rc = SQLITE_OK;
    Statement table = prepare(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'entries'", &rc);
    if (!table) return rc;
    rc = sqlite3_step(table.get());
    if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? SQLITE_OK : rc;
    Statement columns = prepare(db, "SELECT key, type, value FROM entries", &rc);
    if (columns) return SQLITE_OK;
    return (rc & 0xff) == SQLITE_ERROR ? SQLITE_CORRUPT : rc;
}

// Opens, checks and sets up the file for writing, waiting up to `lockWaitMs` for another
// program's lock; later statements never wait. On failure `db` is null and `systemError` holds
// the operating system's error number.
int openForWriting(const std::string& path, int lockWaitMs, sqlite3*& db, int& systemError) {
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_busy_timeout(db, lockWaitMs);
    // Check before configuring: a damaged file is kept as it was found.
    if (rc == SQLITE_OK) rc = checkIntegrity(db);
    if (rc == SQLITE_OK) rc = checkShape(db);
    if (rc == SQLITE_OK) rc = configure(db);
    sqlite3_busy_timeout(db, 0);
    if (rc == SQLITE_OK) return rc;
    systemError = sqlite3_system_errno(db);
    // Closing the last connection would copy the write-ahead log into the file and delete it.
    if (db) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close(db);
    db = nullptr;
    return rc;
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
// busy with another writer takes writes later.
bool acceptsWrites(sqlite3* db) {
    if (sqlite3_db_readonly(db, "main") == 1) return false;
    int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return rc == SQLITE_OK || (rc & 0xff) == SQLITE_BUSY;
}

template <typename Entries>
int readAll(sqlite3* db, Entries& entries) {
    int rc = SQLITE_OK;
    Statement select = prepare(db, "SELECT key, type, value FROM entries", &rc);
    if (!select) return rc;
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
        auto key = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 0));
        auto type = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 1));
        if (!key || !type) continue;
        auto& entry = entries[key];
        entry.type = type;
        entry.value = sqlite3_column_int64(select.get(), 2);
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// A sound copy of the store (and of its unfinished changes: write-ahead log, rollback journal)
// read in a folder of its own, for a store whose own folder does not let them be read.
template <typename Entries>
bool readCopy(const std::string& path, Entries& entries) {
    std::error_code error;
    std::string pattern = (std::filesystem::temp_directory_path(error) / "tessolin-store-XXXXXX").string();
    if (error || !mkdtemp(pattern.data())) return false;
    const std::filesystem::path folder = pattern;
    const std::string copy = (folder / "copy.sqlite").string();
    // The copies are this process's own to write, whatever the originals allow.
    auto copyWritable = [&error](const std::string& from, const std::string& to) {
        return std::filesystem::copy_file(from, to, error) &&
               (std::filesystem::permissions(
                    to, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, error),
                !error);
    };
    bool copied = copyWritable(path, copy);
    for (const char* companion : {"-wal", "-journal"})
        if (copied && std::filesystem::is_regular_file(path + companion, error))
            copied = copyWritable(path + companion, copy + companion);
    sqlite3* db = nullptr;
    bool read = copied && sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                checkIntegrity(db) == SQLITE_OK && readAll(db, entries) == SQLITE_OK;
    sqlite3_close(db);
    std::filesystem::remove_all(folder, error);
    return read;
}

// A write-ahead log with frames in it, or a rollback journal: changes the file alone lacks.
bool hasUnfinishedChanges(const std::string& path) {
    std::error_code error;
    const auto walSize = std::filesystem::file_size(path + "-wal", error);
    return (!error && walSize > 0) || std::filesystem::exists(path + "-journal", error);
}

// "file:" URI of an absolute path: every byte but letters, digits and "/-._~" percent-encoded,
// so that "?", "#" and "%" in folder names stay part of the path.
std::string fileUri(const std::string& path) {
    std::error_code error;
    const std::string absolute = std::filesystem::absolute(path, error).string();
    std::string uri = "file://";
    for (unsigned char c : absolute) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            uri += escaped;
        }
    }
    return uri;
}

// Reads the database file and its write-ahead log where they are, taking no lock and keeping the
// log's index in memory (exclusive locking mode) instead of in the "-shm" file the folder cannot
// hold. Only when no other way can read it; the checks catch a file changing meanwhile.
template <typename Entries>
bool readWithoutLocks(const std::string& path, Entries& entries) {
    sqlite3* db = nullptr;
    const std::string uri = fileUri(path) + "?mode=ro&vfs=unix-none";
    bool read = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK &&
                sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK &&
                checkIntegrity(db) == SQLITE_OK && readAll(db, entries) == SQLITE_OK;
    sqlite3_close(db);
    return read;
}

// Reads the database file alone, as if nothing could change it (no locks, no write-ahead index).
template <typename Entries>
bool readImmutable(const std::string& path, Entries& entries) {
    sqlite3* db = nullptr;
    const std::string uri = fileUri(path) + "?immutable=1";
    bool read = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK &&
                checkIntegrity(db) == SQLITE_OK && readAll(db, entries) == SQLITE_OK;
    sqlite3_close(db);
    return read;
}

// The statements that make one change, in order: a value kept whatever the file holds, the
// greater or the lesser of the two (a stored value of another type, or for the lesser one of 0 or
// less, counts as none; the key's row is inserted when it has none), or a deletion.
std::vector<const char*> statementsFor(bool deletion, UserDefault::Keep keep) {
    const char* const insertIfMissing = "INSERT OR IGNORE INTO entries (key, type, value) VALUES (?1, ?2, ?3)";
    if (deletion) return {"DELETE FROM entries WHERE key = ?1"};
    switch (keep) {
        case UserDefault::Keep::GREATER:
            return {
                "UPDATE entries SET value = CASE WHEN type = ?2 THEN max(value, ?3) ELSE ?3 END, type = ?2 "
                "WHERE key = ?1",
                insertIfMissing};
        case UserDefault::Keep::LESSER:
            return {
                "UPDATE entries SET value = CASE WHEN type = ?2 AND value > 0 THEN min(value, ?3) ELSE ?3 END, "
                "type = ?2 WHERE key = ?1",
                insertIfMissing};
        default:
            return {"INSERT OR REPLACE INTO entries (key, type, value) VALUES (?1, ?2, ?3)"};
    }
}

// Makes one change; SQLITE_DONE when it was made.
template <typename Change>
int apply(sqlite3* db, const Change& change) {
    int rc = SQLITE_DONE;
    for (const char* sql : statementsFor(!change.entry, change.keep)) {
        Statement statement = prepare(db, sql, &rc);
        if (!statement) return rc;
        bindText(statement.get(), 1, change.key);
        if (change.entry) {
            bindText(statement.get(), 2, change.entry->type);
            sqlite3_bind_int64(statement.get(), 3, change.entry->value);
        }
        rc = sqlite3_step(statement.get());
        if (rc != SQLITE_DONE) return rc;
    }
    return rc;
}

// Reads what the file holds under key into entry; SQLITE_OK when it holds a value.
template <typename Entry>
int readBack(sqlite3* db, const std::string& key, Entry& entry) {
    int rc = SQLITE_OK;
    Statement select = prepare(db, "SELECT type, value FROM entries WHERE key = ?1", &rc);
    if (!select) return rc;
    bindText(select.get(), 1, key);
    rc = sqlite3_step(select.get());
    if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? SQLITE_NOTFOUND : rc;
    auto type = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 0));
    entry.type = type ? type : "";
    entry.value = sqlite3_column_int64(select.get(), 1);
    return SQLITE_OK;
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

void UserDefault::setDatabasePath(const std::string& path) { databasePathSetting = path; }

std::string UserDefault::getDatabasePath() {
    if (!databasePathSetting.empty()) return databasePathSetting;
    return FileUtils::getInstance()->getWritablePath() + "/" + kFileName;
}

void UserDefault::writeWaitingChangesOfInstance() {
    if (sharedInstance) sharedInstance->writeWaitingChanges();
}

UserDefault::UserDefault() : _path(getDatabasePath()) {
    openStore();
    takeBackKeptAside();
}

void UserDefault::openStore() {
    std::error_code error;
    // SQLite would wait forever opening a FIFO; a folder or device cannot be a store either.
    if (std::filesystem::exists(_path, error) && !std::filesystem::is_regular_file(_path, error)) {
        log("UserDefault: '%s' is not a regular file", _path.c_str());
        openFresh(_path);
        return;
    }
    int systemError = 0;
    int rc = openForWriting(_path, LAUNCH_LOCK_WAIT_MS, _db, systemError);
    if (isDamaged(rc)) {
        log("UserDefault: cannot use database '%s': %s", _path.c_str(), sqlite3_errstr(rc));
        openFresh(_path);
        return;
    }
    if (rc == SQLITE_OK && !acceptsWrites(_db)) {
        sqlite3_close(_db);
        _db = nullptr;
        rc = SQLITE_READONLY;
    }
    if (rc == SQLITE_OK) {
        readWholeStore();
        return;
    }
    log("UserDefault: cannot open database '%s' for writing: %s", _path.c_str(), sqlite3_errstr(rc));
    const Hold hold = holdFor(rc, systemError);
    const bool takesChangesLater = hold == Hold::BUSY || hold == Hold::DISK_FULL;
    // A store that could not be made yet (no room for its first page) is made at the next chance.
    const auto size = std::filesystem::file_size(_path, error);
    if (takesChangesLater && (error || size == 0)) {
        holdChanges(hold, rc);
        return;
    }
    if (!std::filesystem::exists(_path, error)) return;
    if (!readWithoutWriting(_path)) return;
    if (takesChangesLater) {
        holdChanges(hold, rc);
    } else {
        _readOnly = true;
        log("UserDefault: database '%s' is read-only; progress is read but cannot be kept", _path.c_str());
    }
}

UserDefault::~UserDefault() {
    keepWaitingChanges(CLOSE_WAIT_SECONDS);
    sqlite3_close(_db);
}

bool UserDefault::readWithoutWriting(const std::string& path) {
    sqlite3* db = nullptr;
    bool read = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
                checkIntegrity(db) == SQLITE_OK && readAll(db, _known) == SQLITE_OK;
    sqlite3_close(db);
    if (read) return true;
    _known.clear();
    // Without write access to the folder neither the write-ahead log's index can be made nor a
    // rollback journal left by a crash be rolled back: a copy elsewhere can do both.
    if (readCopy(path, _known)) {
        log("UserDefault: read '%s' through a copy made elsewhere: it cannot be read where it is", path.c_str());
        return true;
    }
    _known.clear();
    // With no room for a copy (no usable temporary folder): the file and its log where they are.
    if (readWithoutLocks(path, _known)) {
        log("UserDefault: read '%s' in place without locks: it cannot be read with them, nor a copy made elsewhere",
            path.c_str());
        return true;
    }
    _known.clear();
    if (!hasUnfinishedChanges(path) && readImmutable(path, _known)) return true;
    _known.clear();
    log("UserDefault: cannot read database '%s' (not with locks, not from a copy elsewhere, not in place); the "
        "game runs on the defaults and keeps nothing",
        path.c_str());
    return false;
}

void UserDefault::openFresh(const std::string& path) {
    moveAside(path);
    int systemError = 0;
    if (openForWriting(path, LAUNCH_LOCK_WAIT_MS, _db, systemError) != SQLITE_OK)
        log("UserDefault: no fresh database at '%s'; values are not kept", path.c_str());
}

// Writes the changes in order in one transaction: all or none. A failed one is rolled back, so
// the store keeps no lock and the next try starts afresh.
int UserDefault::writeWaiting(int& systemError) {
    int rc = sqlite3_exec(_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    std::map<std::string, Entry> merged;
    for (auto change = _waiting.begin(); rc == SQLITE_OK && change != _waiting.end(); ++change) {
        rc = apply(_db, *change);
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
        if (rc == SQLITE_OK && change->entry && change->keep != Keep::NEW)
            rc = readBack(_db, change->key, merged[change->key]);
    }
    if (rc == SQLITE_OK) rc = sqlite3_exec(_db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        // Another program may have stored a better value than this process knew of.
        for (auto& [key, entry] : merged) _known[key] = entry;
        return rc;
    }
    systemError = sqlite3_system_errno(_db);
    if (!sqlite3_get_autocommit(_db)) sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
    return rc;
}

void UserDefault::beginTransaction() { ++_openTransactions; }

void UserDefault::endTransaction() {
    if (--_openTransactions == 0) tryWaitingChanges();
}

void UserDefault::change(Change change) {
    if (_readOnly) return;  // said once, when the store was opened
    if (!_db && _hold == Hold::NONE) {
        log("UserDefault: no database, '%s' is not kept", change.key.c_str());
        return;
    }
    if (change.entry) {
        auto known = _known.find(change.key);
        if (known != _known.end()) change.entry->value = keptValue(known->second, *change.entry, change.keep);
        _known[change.key] = *change.entry;
    } else {
        _known.erase(change.key);
    }
    // The waiting changes are written in one transaction: only a key's last change counts, so
    // however long the store stays busy, at most one change per key waits. The value it carries
    // already holds the earlier one; it still merges with the file only if the earlier one did too.
    auto earlier = std::find_if(_waiting.begin(), _waiting.end(),
                                [&change](const Change& waiting) { return waiting.key == change.key; });
    if (earlier != _waiting.end()) {
        if (earlier->keep != change.keep) change.keep = Keep::NEW;
        _waiting.erase(earlier);
    }
    _waiting.push_back(std::move(change));
    _keptAsideIsCurrent = false;
    tryWaitingChanges();
}

long long UserDefault::keptValue(const Entry& held, const Entry& entry, Keep keep) {
    if (held.type != entry.type) return entry.value;
    if (keep == Keep::GREATER) return std::max(held.value, entry.value);
    if (keep == Keep::LESSER && held.value > 0) return std::min(held.value, entry.value);
    return entry.value;
}

bool UserDefault::tryWaitingChanges() {
    if (_waiting.empty()) return true;
    // The changes of an open transaction go together when it ends.
    if (_openTransactions > 0) return false;
    _lastTry = Clock::now();
    // While changes are kept aside, the file there is brought up to date first: a kill after the
    // store has taken them and before the file is gone replays exactly what the store took.
    if (_keptAside && !_keptAsideIsCurrent) keepAside();
    int systemError = 0;
    int rc = _db ? SQLITE_OK : openForWriting(_path, 0, _db, systemError);
    if (rc == SQLITE_OK) rc = writeWaiting(systemError);
    if (rc != SQLITE_OK) {
        holdChanges(holdFor(rc, systemError), rc);
        if (!_keptAsideIsCurrent) keepAside();
        return false;
    }
    ++_changeCount;
    if (_keptAside) UserDefaultKeptAside::remove(_path);
    _keptAside = false;
    if (_hold != Hold::NONE)
        log("UserDefault: database '%s' takes changes again; %zu waiting changes written", _path.c_str(),
            _waiting.size());
    _hold = Hold::NONE;
    _waiting.clear();
    return true;
}

void UserDefault::holdChanges(Hold hold, int resultCode) {
    if (hold == _hold) return;  // said already
    _hold = hold;
    log("UserDefault: database '%s' %s (%s); changes wait in memory and are written when it can take them",
        _path.c_str(), describe(hold), sqlite3_errstr(resultCode));
}

void UserDefault::keepAside() {
    const bool kept = UserDefaultKeptAside::write(_path, _waiting);
    if (!kept)
        log("UserDefault: cannot keep the waiting changes aside in '%s'; they wait in memory only",
            UserDefaultKeptAside::pathFor(_path).c_str());
    _keptAside = _keptAside || kept;
    // Also after a failure, so that each try does not write them again: the next change does.
    _keptAsideIsCurrent = true;
}

void UserDefault::takeBackKeptAside() {
    std::deque<Change> kept = UserDefaultKeptAside::read(_path);
    if (kept.empty()) return;
    log("UserDefault: %zu changes kept aside in '%s' go into the store", kept.size(),
        UserDefaultKeptAside::pathFor(_path).c_str());
    _keptAside = true;
    beginTransaction();
    for (Change& keptChange : kept) change(std::move(keptChange));
    endTransaction();
}

void UserDefault::writeWaitingChanges() {
    if (!_waiting.empty() && Clock::now() != _lastTry) tryWaitingChanges();
}

void UserDefault::keepWaitingChanges(double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!tryWaitingChanges() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(CLOSE_RETRY_PAUSE);
    if (_waiting.empty()) return;
    if (_keptAside && _keptAsideIsCurrent)
        log("UserDefault: %zu changes are kept aside in '%s' until database '%s' takes them at a later launch",
            _waiting.size(), UserDefaultKeptAside::pathFor(_path).c_str(), _path.c_str());
    else
        log("UserDefault: %zu changes could not be kept: database '%s' %s", _waiting.size(), _path.c_str(),
            describe(_hold));
}

void UserDefault::readWholeStore() {
    std::map<std::string, Entry> stored;
    const int rc = readAll(_db, stored);
    if (rc != SQLITE_OK) {
        // Another program's lock keeps the file from being read: what this process knows stands.
        if (holdFor(rc, 0) != Hold::BUSY) log("UserDefault: cannot read '%s': %s", _path.c_str(), sqlite3_errmsg(_db));
        return;
    }
    for (const Change& change : _waiting) {
        if (change.entry)
            stored[change.key] = *change.entry;
        else
            stored.erase(change.key);
    }
    _known = std::move(stored);
    _wholeStoreKnown = true;
}

std::optional<UserDefault::Entry> UserDefault::lookup(const std::string& key) {
    if (_db && !_wholeStoreKnown) readWholeStore();
    auto known = _known.find(key);
    if (known == _known.end()) return std::nullopt;
    return known->second;
}

bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) {
    auto stored = lookup(key);
    return stored && stored->type == kBoolType ? stored->value != 0 : defaultValue;
}

void UserDefault::setBoolForKey(const std::string& key, bool value) { change({key, Entry{kBoolType, value ? 1 : 0}}); }

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) {
    auto stored = lookup(key);
    if (!stored || stored->type != kIntType) return defaultValue;
    return static_cast<int>(
        std::clamp<long long>(stored->value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void UserDefault::setIntegerForKey(const std::string& key, int value) { change({key, Entry{kIntType, value}}); }

void UserDefault::raiseIntegerForKey(const std::string& key, int value) {
    change({key, Entry{kIntType, value}, Keep::GREATER});
}

void UserDefault::lowerIntegerForKey(const std::string& key, int value) {
    change({key, Entry{kIntType, value}, Keep::LESSER});
}

bool UserDefault::hasKey(const std::string& key) { return lookup(key).has_value(); }

void UserDefault::deleteValueForKey(const std::string& key) { change({key, std::nullopt}); }

void UserDefault::flush() {
    if (!_db || !_waiting.empty()) return;
    ++_changeCount;
    // Each commit is already durable (WAL, synchronous=FULL); a passive checkpoint copies what
    // it can without waiting for a reader in another process.
    int rc = sqlite3_wal_checkpoint_v2(_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (rc != SQLITE_OK && holdFor(rc, 0) != Hold::BUSY) log("UserDefault: checkpoint failed: %s", sqlite3_errmsg(_db));
}

}  // namespace engine
