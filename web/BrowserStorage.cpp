#include "web/BrowserStorage.h"

#include <emscripten.h>

#include <utility>

namespace {

EM_JS(void, mountAndRead, (const char* path), {
    const directory = UTF8ToString(path);
    Module.tessolinStorage = {loaded : false, syncing : false};
    FS.mkdirTree(directory);
    try {
        FS.mount(IDBFS, {}, directory);
    } catch (error) {
        console.warn("storage: no IndexedDB, progress lasts for this visit only: " + error);
        Module.tessolinStorage.loaded = true;
        return;
    }
    FS.syncfs(true, function(error) {
        if (error) console.warn("storage: cannot read the saved game: " + error);
        Module.tessolinStorage.loaded = true;
    });
});

EM_JS(void, writeBack, (), {
    Module.tessolinStorage.syncing = true;
    FS.syncfs(false, function(error) {
        if (error) console.warn("storage: cannot store the game: " + error);
        Module.tessolinStorage.syncing = false;
    });
});

EM_JS(int, loaded, (), { return Module.tessolinStorage.loaded ? 1 : 0; });

EM_JS(int, syncing, (), { return Module.tessolinStorage.syncing ? 1 : 0; });

}  // namespace

BrowserStorage::BrowserStorage(std::string directory) : _directory(std::move(directory)) {}

void BrowserStorage::load() {
    mountAndRead(_directory.c_str());
}

bool BrowserStorage::isLoaded() const {
    return loaded() != 0;
}

bool BrowserStorage::isSyncing() const {
    return syncing() != 0;
}

void BrowserStorage::syncIfChanged(unsigned long changeCount) {
    if (_everSynced && changeCount == _syncedChangeCount) return;
    _everSynced = true;
    _syncedChangeCount = changeCount;
    writeBack();
}
