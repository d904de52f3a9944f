/*
 * Turns a stage's dictionary into a checked board, or refuses it. The side comes first because it
 * fixes how many cells are read; the cells, the top-left cell and the par follow. A bad cell
 * becomes 0 and reading goes on, while a bad side, start cell or par ends it with nullopt. Numbers
 * pass through one strict text parser, and rejections are logged with the stage number.
 */
#include "game/board/StageData.h"

#include <charconv>
#include <string>

#include "engine/platform/Log.h"
#include "game/rules/Colours.h"
#include "game/rules/StageRules.h"

namespace {
// The value's text as a whole decimal number; nullopt for anything else ("abc", "", "1e10", "nan").
std::optional<long long> readInteger(const engine::Value& value) {
    const std::string text = value.asString();
    long long number = 0;
    const char* end = text.data() + text.size();
    // from_chars accepts a leading minus but no space or plus sign, and reports a number too large
    // for long long as an error. It stops quietly at the first foreign character: "12a" gives 12,
    // and only comparing stop with end rejects it.
    auto [stop, error] = std::from_chars(text.data(), end, number);
    if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
    return number;
}

// The index counts from 0, the keys from 1: with side 5, row 1, column 2 is index 7 and key "8".
int readCell(const engine::ValueMap& stage, int number, int index) {
    const std::string key = std::to_string(index + 1);
    const auto entry = stage.find(key);
    if (entry == stage.end()) {
        engine::log("Stage %d.plist: key \"%s\" is missing; the cell is inert", number, key.c_str());
        return 0;
    }
    const std::optional<long long> colour = readInteger(entry->second);
    if (!colour) {
        engine::log("Stage %d.plist: key \"%s\" is \"%s\", not a number; the cell is inert", number, key.c_str(),
                    entry->second.asString().c_str());
        return 0;
    }
    // Tested as long long, because the cast to int could turn a huge value into a valid-looking
    // colour.
    if (*colour < 0 || *colour > Colours::kLast) {
        engine::log("Stage %d.plist: key \"%s\" has colour %lld outside 0..%d; the cell is inert", number, key.c_str(),
                    *colour, Colours::kLast);
        return 0;
    }
    return static_cast<int>(*colour);
}
}  // namespace

std::optional<int> StageData::readBest(const engine::ValueMap& stage, int number) {
    const auto entry = stage.find("best");
    if (entry == stage.end()) {
        engine::log("Stage %d.plist: key \"best\" is missing; the stage cannot be played", number);
        return std::nullopt;
    }
    const std::optional<long long> best = readInteger(entry->second);
    if (!best || *best < 1 || *best > StageRules::kMaxBest) {
        engine::log("Stage %d.plist: key \"best\" is \"%s\", not a number within 1..%d; the stage cannot be played",
                    number, entry->second.asString().c_str(), StageRules::kMaxBest);
        return std::nullopt;
    }
    return static_cast<int>(*best);
}

std::optional<StageData> StageData::fromDictionary(const engine::ValueMap& stage, int number) {
    const auto size = stage.find("size");
    if (size == stage.end()) {
        engine::log("Stage %d.plist: key \"size\" is missing; the stage cannot be played", number);
        return std::nullopt;
    }
    const std::optional<long long> side = readInteger(size->second);
    if (!side || *side < 1 || *side > StageRules::kMaxSize) {
        engine::log("Stage %d.plist: key \"size\" is \"%s\", outside 1..%d; the stage cannot be played", number,
                    size->second.asString().c_str(), StageRules::kMaxSize);
        return std::nullopt;
    }
    StageData data;
    data._size = static_cast<int>(*side);
    // The side is at least 1 by now, so cell 0 exists for the test below.
    for (int i = 0; i < data._size * data._size; ++i) data._colours.push_back(readCell(stage, number, i));
    if (data._colours[0] == 0) {
        engine::log("Stage %d.plist: the top-left cell (key \"1\") is inert; the stage cannot be played", number);
        return std::nullopt;
    }
    const std::optional<int> best = readBest(stage, number);
    if (!best) return std::nullopt;
    data._best = *best;
    return data;
}
