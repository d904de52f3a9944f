/*
 * Reads a stage's dictionary from its file and keeps the latest one, so repeated requests for the
 * same stage skip the file.
 */
#include "game/board/StageCache.h"

#include "engine/base/Types.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"

engine::ValueMap StageCache::get(int stage) {
    // A failed read is kept too: its empty dictionary is returned until another stage is asked
    // for.
    if (stage != _stage) {
        _data = read(stage);
        _stage = stage;
    }
    return _data;
}

engine::ValueMap StageCache::read(int stage) {
    const std::string file = engine::stringFormat("%d.plist", stage);
    const std::string key = engine::stringFormat("stage_%d", stage);
    const engine::ValueMap root = engine::FileUtils::getInstance()->getValueMapFromFile(file);
    const auto entry = root.find(key);
    if (entry == root.end()) {
        engine::log("Stage file %s has no key \"%s\"", file.c_str(), key.c_str());
        return {};
    }
    return entry->second.asValueMap();
}
