#include "game/board/StageData.h"

#include <string>

#include "engine/platform/Log.h"

namespace {
int readCell(const engine::ValueMap& stage, int number, int index) {
    const std::string key = std::to_string(index + 1);
    const auto entry = stage.find(key);
    if (entry == stage.end()) {
        engine::log("Stage %d.plist: key \"%s\" is missing; the cell is inert", number, key.c_str());
        return 0;
    }
    const int colour = engine::Value(entry->second.asString()).asInt();
    if (colour < 0 || colour > StageData::kMaxColour) {
        engine::log("Stage %d.plist: key \"%s\" has colour %d outside 0..%d; the cell is inert", number,
                    key.c_str(), colour, StageData::kMaxColour);
        return 0;
    }
    return colour;
}
}  // namespace

std::optional<StageData> StageData::fromDictionary(const engine::ValueMap& stage, int number) {
    const auto size = stage.find("size");
    if (size == stage.end()) {
        engine::log("Stage %d.plist: key \"size\" is missing; the stage cannot be played", number);
        return std::nullopt;
    }
    StageData data;
    data._size = engine::Value(size->second.asString()).asInt();
    if (data._size < 1 || data._size > kMaxSize) {
        engine::log("Stage %d.plist: key \"size\" is %d, outside 1..%d; the stage cannot be played", number,
                    data._size, kMaxSize);
        return std::nullopt;
    }
    for (int i = 0; i < data._size * data._size; ++i) data._colours.push_back(readCell(stage, number, i));
    if (data._colours[0] == 0) {
        engine::log("Stage %d.plist: the top-left cell (key \"1\") is inert; the stage cannot be played", number);
        return std::nullopt;
    }
    return data;
}
