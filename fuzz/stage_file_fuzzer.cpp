// A stage file as the game reads it: the property list, then the board, the par and the best line.
#include <cstdlib>

#include "FuzzFiles.h"
#include "engine/platform/FileUtils.h"
#include "game/board/BestLine.h"
#include "game/board/StageData.h"
#include "game/rules/Colours.h"
#include "game/rules/StageRules.h"

// Feeds arbitrary bytes to the two stage readers and aborts when one of them accepts values
// outside the game's limits. Input they refuse is no failure: the loop moves on to the next entry.
// The stage is read first because the line's length is held against its par.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzFiles::instance().write("7.plist", data, size);
    const engine::ValueMap root = engine::FileUtils::getInstance()->getValueMapFromFile("7.plist");
    for (const auto& [key, entry] : root) {
        const auto stage = StageData::fromDictionary(entry.asValueMap(), 7);
        if (!stage) continue;
        if (stage->size() < 1 || stage->size() > StageRules::kMaxSize) std::abort();
        if (stage->best() < 1 || stage->best() > StageRules::kMaxBest) std::abort();
        // The size has passed its check, so each i is a cell. Code 0, an inert cell, passes here
        // but not in a line.
        for (int i = 0; i < stage->size() * stage->size(); ++i) {
            if (stage->colourAt(i) < 0 || stage->colourAt(i) > Colours::kLast) std::abort();
        }
        const auto line = BestLine::read(entry.asValueMap(), 7);
        if (!line) continue;
        if (static_cast<int>(line->size()) != stage->best()) std::abort();
        for (int colour : *line) {
            if (colour < Colours::kFirst || colour > Colours::kLast) std::abort();
        }
    }
    return 0;
}
