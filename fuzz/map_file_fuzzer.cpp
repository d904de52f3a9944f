// The stage map file as the game reads it: the property list, then the pins' x fractions.
#include <cstdlib>

#include "FuzzFiles.h"
#include "engine/platform/FileUtils.h"
#include "game/menus/SelectionLayer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzFiles::instance().write("selection_map.plist", data, size);
    const engine::ValueMap map = engine::FileUtils::getInstance()->getValueMapFromFile("selection_map.plist");
    for (float fraction : SelectionLayer::pinFractions(map)) {
        if (!(fraction >= 0 && fraction <= 1)) std::abort();
    }
    return 0;
}
