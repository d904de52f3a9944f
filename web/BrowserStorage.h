#pragma once
#include <string>

// The save folder of the page, kept in the browser's IndexedDB through emscripten's IDBFS.
// load() mounts the folder and starts copying the stored files in (asynchronously), once this
// tab owns the save (the page hands the save to one tab at a time); the game may open its store
// once isLoaded(). After the store changed, keep() starts copying the folder back while the
// game goes on. A copy that fails, is aborted (a full quota) or gets no answer in time leaves
// the progress in memory and is tried again; hasFailed() says so until a copy succeeds. Without
// IndexedDB the folder stays in memory for this visit only (isPersistent() is false).
class BrowserStorage {
public:
    // How long a copy may go unanswered before it counts as failed, and how long after a
    // failed copy the next one starts when the store did not change meanwhile.
    static constexpr double SYNC_LIMIT_SECONDS = 5;
    static constexpr double RETRY_SECONDS = 15;

    explicit BrowserStorage(std::string directory);

    void load();
    bool isLoaded() const;
    bool isPersistent() const;
    bool hasFailed() const;
    void keep(unsigned long changeCount, double now);
    // How long the page may wait before keep() has something to do without a new change.
    double secondsToWait(double now) const;

    const std::string& directory() const { return _directory; }

private:
    std::string _directory;
    bool _everSynced = false;
    unsigned long _syncedChangeCount = 0;
    double _retryAt = 0;
};
