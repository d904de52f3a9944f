#pragma once
#include <string>

// The save folder of the page, kept in the browser's IndexedDB through emscripten's IDBFS.
// load() mounts the folder and starts copying the stored files in (asynchronously); the game
// may open its store once isLoaded(). After the store changed, syncIfChanged starts copying
// the folder back; the page runs no frame while isSyncing(), so every write is stored before
// the next frame. When IndexedDB is not there or fails, the folder stays in memory for this
// visit only and a log line says so.
class BrowserStorage {
public:
    explicit BrowserStorage(std::string directory);

    void load();
    bool isLoaded() const;
    bool isSyncing() const;
    void syncIfChanged(unsigned long changeCount);

    const std::string& directory() const { return _directory; }

private:
    std::string _directory;
    bool _everSynced = false;
    unsigned long _syncedChangeCount = 0;
};
