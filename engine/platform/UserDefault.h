#pragma once
#include <string>

struct sqlite3;

namespace engine {

// Typed key-value store on SQLite, one row per key. Every write is a committed transaction
// (synchronous=FULL) before it returns. A value of another type than the one asked for
// reads as the default. A file that is not a database or is damaged is logged, moved aside
// (name + ".corrupt-<time>", never over an earlier copy) and replaced by a fresh one. A file
// that can be read but not written (read-only file or folder) is read as it is, with one log
// line saying that progress cannot be kept; a file that cannot be opened at all is logged and
// the store runs empty (reads give the defaults).
class UserDefault {
public:
    // Name of the database file in its directory.
    static constexpr const char* kFileName = "UserDefault.sqlite";

    static UserDefault* getInstance();
    // Closes the shared store; the next getInstance() opens the file again.
    static void destroyInstance();
    // Database file used by the next getInstance(); default: kFileName in the writable path.
    static void setDatabasePath(const std::string& path);
    static std::string getDatabasePath();

    bool getBoolForKey(const std::string& key, bool defaultValue);
    void setBoolForKey(const std::string& key, bool value);
    int getIntegerForKey(const std::string& key, int defaultValue);
    void setIntegerForKey(const std::string& key, int value);
    bool hasKey(const std::string& key);
    void deleteValueForKey(const std::string& key);
    // Writes are already durable; flush checkpoints the write-ahead log without waiting.
    void flush();
    // Counts the calls that changed the database files (writes, deletions, flushes), so that
    // a front end that keeps the files elsewhere (the browser's storage) knows when to copy them.
    unsigned long getChangeCount() const { return _changeCount; }

private:
    UserDefault();
    ~UserDefault();
    // SQLITE_OK, or the result code that made the file unusable.
    int open(const std::string& path);
    // Moves the damaged file aside and starts an empty one in its place.
    void openFresh(const std::string& path);
    // Opens the file for reading only, after opening it for writing failed.
    void openReadOnly(const std::string& path);
    sqlite3* _db = nullptr;
    bool _readOnly = false;
    unsigned long _changeCount = 0;
};

}  // namespace engine
