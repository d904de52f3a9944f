// A sprite sheet's frame index as the frame cache reads it. The textures the shipped sheets
// name exist (empty) beside it, so that the frames themselves are read.
#include "FuzzFiles.h"
#include "engine/scene/SpriteFrameCache.h"

namespace {
bool writeTextures() {
    for (const char* name : {"main_image.png", "select_image.png", "inapp_image.png", "ending_image.png",
                             "setting_image.png"}) {
        FuzzFiles::instance().write(name, nullptr, 0);
    }
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool texturesWritten = writeTextures();
    (void)texturesWritten;
    FuzzFiles::instance().write("sheet.plist", data, size);
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithFile("sheet.plist");
    cache->removeAllSpriteFrames();
    return 0;
}
