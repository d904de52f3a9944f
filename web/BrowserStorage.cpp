/*
 * Keeps a folder of the in-memory file system in step with IndexedDB: load() mounts it and reads
 * the stored files in, keep() writes changes back, and secondsToWait() tells the page when to look
 * again. The copying runs in JavaScript, and both sides meet in Module.tessolinStorage, whose
 * flags the C++ methods poll. mountAndRead() creates that object, so load() has to come before the
 * calls that read the flags.
 */
#include "web/BrowserStorage.h"

#include <emscripten.h>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

// While a copy is under way, how often the page looks whether it ended.
constexpr double SYNC_POLL_SECONDS = 0.25;

// Every IndexedDB transaction of IDBFS reports its abort (this emscripten's IDBFS listens for
// errors only, and a full quota aborts the transaction without one) to the copy under way.
// clang-format off
EM_JS(void, watchAborts, (), {
    const getDB = IDBFS.getDB;
    IDBFS.getDB = function(name, callback) {
        getDB(name, function(error, db) {
            // getDB hands out a cached connection again, so the mark keeps it from being wrapped
            // twice.
            if (db && !db.tessolinWatched) {
                db.tessolinWatched = true;
                const transaction = db.transaction.bind(db);
                db.transaction = function(stores, mode) {
                    const opened = transaction(stores, mode);
                    opened.addEventListener("abort", function() {
                        Module.tessolinStorage.finish(opened.error || "the transaction was aborted");
                    });
                    return opened;
                };
                db.onclose = function() { delete IDBFS.dbs[name]; };
            }
            callback(error, db);
        });
    };
});

EM_JS(int, hasIndexedDB, (), {
    try {
        // Reading indexedDB can itself throw where the browser blocks storage; that counts as
        // having none.
        return typeof indexedDB !== "undefined" && indexedDB !== null ? 1 : 0;
    } catch (error) {
        return 0;
    }
});

EM_JS(void, mountAndRead, (const char* path, int persistent), {
    const directory = UTF8ToString(path);
    const storage = Module.tessolinStorage = {loaded : false, syncing : false, failed : false, persistent : !!persistent, copy : 0};
    storage.finish = function() {};
    FS.mkdirTree(directory);
    if (!persistent) {
        console.warn("storage: no IndexedDB, progress lasts for this visit only");
        storage.loaded = true;
        return;
    }
    FS.mount(IDBFS, {}, directory);
    Module.tessolinWhenSaveOwned(function() {
        FS.syncfs(true, function(error) {
            if (error) console.warn("storage: cannot read the saved game: " + error);
            // Set after a failed read too, so the game starts instead of waiting for ever.
            storage.loaded = true;
        });
    });
});

EM_JS(void, writeBack, (double limitSeconds), {
    const storage = Module.tessolinStorage;
    const copy = ++storage.copy;
    storage.syncing = true;
    const timer = setTimeout(function() { finish("no answer within " + limitSeconds + " s"); }, limitSeconds * 1000);
    function finish(error) {
        // The timer, an abort and syncfs may each report the same copy; the first report settles
        // it. The number shuts out late answers: if copy 1 timed out and copy 2 runs, copy 1's own
        // callback finds 1 != 2 and changes nothing.
        if (copy != storage.copy || !storage.syncing) return;
        clearTimeout(timer);
        storage.syncing = false;
        storage.failed = !!error;
        if (!error) return;
        console.warn("storage: cannot store the game, keeping it in memory: " + error);
        // The next copy opens the database again, in case this one is stuck.
        for (const name in IDBFS.dbs) delete IDBFS.dbs[name];
    }
    storage.finish = finish;
    try {
        FS.syncfs(false, function(error) { finish(error); });
    } catch (error) {
        finish(error);
    }
});

EM_JS(int, loaded, (), { return Module.tessolinStorage.loaded ? 1 : 0; });

EM_JS(int, syncing, (), { return Module.tessolinStorage.syncing ? 1 : 0; });

EM_JS(int, failed, (), { return Module.tessolinStorage.failed ? 1 : 0; });

EM_JS(int, persistent, (), { return Module.tessolinStorage.persistent ? 1 : 0; });

EM_JS(int, ownsSave, (), { return Module.tessolinOwnsSave ? 1 : 0; });
// clang-format on

}  // namespace

BrowserStorage::BrowserStorage(std::string directory) : _directory(std::move(directory)) {}

void BrowserStorage::load() {
    bool persistent = hasIndexedDB() != 0;
    // Comes before the mount, so that the connection opened for the first read is already watched.
    if (persistent) watchAborts();
    mountAndRead(_directory.c_str(), persistent ? 1 : 0);
}

bool BrowserStorage::isLoaded() const { return loaded() != 0; }

bool BrowserStorage::isPersistent() const { return persistent() != 0; }

bool BrowserStorage::hasFailed() const { return failed() != 0; }

void BrowserStorage::keep(unsigned long changeCount, double now) {
    if (!isPersistent() || syncing() || !ownsSave()) return;
    // The count is noted as a copy starts, so a change made meanwhile differs from it and gets its
    // own copy afterwards. Without a change, a failed copy is retried 15 seconds after its start:
    // begun at 100 and given up at 105, it runs again from 115.
    bool changed = !_everSynced || changeCount != _syncedChangeCount;
    if (!changed && !(hasFailed() && now >= _retryAt)) return;
    _everSynced = true;
    _syncedChangeCount = changeCount;
    _retryAt = now + RETRY_SECONDS;
    writeBack(SYNC_LIMIT_SECONDS);
}

double BrowserStorage::secondsToWait(double now) const {
    if (syncing()) return SYNC_POLL_SECONDS;
    if (isPersistent() && hasFailed()) return std::max(0.0, _retryAt - now);
    // Nothing is due by time alone; the page sets no timer for an infinite wait.
    return std::numeric_limits<double>::infinity();
}
