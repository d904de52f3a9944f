#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>

struct sqlite3;

namespace engine {

// Typed key-value store on SQLite, one row per key. The file is read whole when it is opened;
// reads are then answered from memory, with no query, and writes go to memory and to the file
// (values another program writes into the file meanwhile are not seen). A write, or the writes of
// one UserDefaultTransaction scope, is one committed transaction (synchronous=FULL) before it
// returns, unless the store cannot take it at that moment (another program holds its lock, the
// disk is full): then the change waits in memory, reads see it, it is kept aside in a synced file
// beside the store (UserDefaultKeptAside), and the waiting changes are written in order, in one
// transaction, as soon as the store takes them again (each frame tries once a second; no write
// ever waits for a lock) or at the next launch. A failed write is rolled back. Closing waits a
// short while for them and says what stays aside. A value of another type than the one asked for
// reads as the default. A file that is not a database, is damaged, has a table of another shape
// or is not a regular file is logged, moved aside (name + ".corrupt-<time>", never over an
// earlier copy) and replaced by a fresh one. A file that can be read but not written (read-only
// file or folder) is read as it is, with one log line saying that progress cannot be kept; a
// file that cannot be opened at all is logged and the store runs empty (reads give the defaults).
class UserDefault {
public:
    // Name of the database file in its directory.
    static constexpr const char* kFileName = "UserDefault.sqlite";

    static UserDefault* getInstance();
    // Closes the shared store (after waiting a bounded time for changes that wait); the next
    // getInstance() opens the file again.
    static void destroyInstance();
    // Database file used by the next getInstance(); default: kFileName in the writable path.
    static void setDatabasePath(const std::string& path);
    static std::string getDatabasePath();
    // Writes the waiting changes of the shared store if there is one; called once per frame.
    static void writeWaitingChangesOfInstance();

    bool getBoolForKey(const std::string& key, bool defaultValue);
    void setBoolForKey(const std::string& key, bool value);
    int getIntegerForKey(const std::string& key, int defaultValue);
    void setIntegerForKey(const std::string& key, int value);
    // Values that may only grow or only shrink: the write keeps the better of the value and what
    // the file holds, in the same statement, whatever another program wrote there meanwhile.
    // Stores value unless the key holds a greater integer.
    void raiseIntegerForKey(const std::string& key, int value);
    // Stores value unless the key holds a smaller integer above 0 (0 or less: nothing kept yet).
    void lowerIntegerForKey(const std::string& key, int value);
    bool hasKey(const std::string& key);
    void deleteValueForKey(const std::string& key);
    // Writes are already durable; flush checkpoints the write-ahead log without waiting.
    void flush();
    // Tries the waiting changes again, at most once per second of the clock.
    void writeWaitingChanges();
    // Changes made that are not in the file yet.
    size_t getWaitingChangeCount() const { return _waiting.size(); }
    // Counts the calls that changed the database files (writes, deletions, flushes), so that
    // a front end that keeps the files elsewhere (the browser's storage) knows when to copy them.
    unsigned long getChangeCount() const { return _changeCount; }

    // The waiting changes are kept aside in a file beside the store until it takes them.
    bool isKeepingChangesAside() const { return _keptAside; }

    // Why changes cannot be written at the moment.
    enum class Hold { NONE, BUSY, DISK_FULL, OTHER };

    // How a change meets what the file holds under its key.
    enum class Keep { NEW, GREATER, LESSER };

    struct Entry {
        std::string type;
        long long value = 0;
    };
    // A value to store, or (no entry) a key to delete.
    struct Change {
        std::string key;
        std::optional<Entry> entry;
        Keep keep = Keep::NEW;
    };

private:
    friend class UserDefaultTransaction;

    UserDefault();
    ~UserDefault();
    void openStore();
    // Puts the changes a run kept aside (it was killed, or quit, while the store could not take
    // them) back in line, in order, before any change of this run.
    void takeBackKeptAside();
    // Keeps the waiting changes durably beside the store; says once when it cannot.
    void keepAside();
    // SQLITE_OK, or the result code that made the file unusable.
    int open(const std::string& path);
    // Moves the damaged file aside and starts an empty one in its place.
    void openFresh(const std::string& path);
    // Reads the values of a store that cannot be opened for writing; false when none could be.
    bool readWithoutWriting(const std::string& path);
    void change(Change change);
    // The changes made until the matching endTransaction are written in one transaction.
    void beginTransaction();
    // The value a key holding `held` keeps after the change `entry`.
    static long long keptValue(const Entry& held, const Entry& entry, Keep keep);
    void endTransaction();
    // Writes the waiting changes in one transaction; reads back the values kept by merging writes.
    int writeWaiting(int& systemError);
    // True when no change waits any more.
    bool tryWaitingChanges();
    void holdChanges(Hold hold, int resultCode);
    // Waits up to `seconds` for the waiting changes to be written; logs those that could not be.
    void keepWaitingChanges(double seconds);
    std::optional<Entry> lookup(const std::string& key);
    // Reads every value of the open file into _known, the waiting changes over them.
    void readWholeStore();

    std::string _path;
    sqlite3* _db = nullptr;
    bool _readOnly = false;
    Hold _hold = Hold::NONE;
    std::deque<Change> _waiting;
    // The values as this process last read or wrote them: answers every read.
    std::map<std::string, Entry> _known;
    // _known holds the open file whole (else reads try to read it again).
    bool _wholeStoreKnown = false;
    int64_t _lastTry = 0;
    int _openTransactions = 0;
    // The file beside the store holds the waiting changes (_keptAsideIsCurrent: as they are now).
    bool _keptAside = false;
    bool _keptAsideIsCurrent = false;
    unsigned long _changeCount = 0;
};

}  // namespace engine
