// A sprite sheet's frame index as the frame cache reads it, then every frame it accepted drawn
// through the software canvas. The shipped sheet pictures lie beside it under the names the
// shipped sheets give them, so that the frames are read against real pictures and drawn from them.
#include <filesystem>

#include "FuzzFiles.h"
#include "engine/base/Ref.h"
#include "engine/render/SoftwareCanvas.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/View.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"

namespace {
constexpr float CANVAS_PIXELS = 64;

void copyPictures() {
    for (const char* name :
         {"main_image.png", "select_image.png", "inapp_image.png", "ending_image.png", "setting_image.png"}) {
        const std::filesystem::path shipped = std::filesystem::path(TESSOLIN_ASSET_ROOT) / "images" / name;
        std::filesystem::copy_file(shipped, FuzzFiles::instance().folder() + "/" + name,
                                   std::filesystem::copy_options::overwrite_existing);
    }
}

// One canvas for every input, so that each picture is decoded once.
engine::SoftwareCanvas& canvas() {
    static engine::SoftwareCanvas* shared = [] {
        copyPictures();
        engine::Director::getInstance()->setOpenGLView(
            engine::View::create("fuzz", engine::Size(CANVAS_PIXELS, CANVAS_PIXELS)));
        return new engine::SoftwareCanvas(engine::Size(CANVAS_PIXELS, CANVAS_PIXELS));
    }();
    return *shared;
}

void drawEveryFrame(engine::SpriteFrameCache* cache) {
    engine::Scene* scene = engine::Scene::create();
    for (const std::string& name : cache->getSpriteFrameNames()) {
        engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(name);
        sprite->setPosition(CANVAS_PIXELS / 2, CANVAS_PIXELS / 2);
        scene->addChild(sprite);
    }
    canvas().draw(scene);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::SoftwareCanvas& shared = canvas();
    (void)shared;
    FuzzFiles::instance().write("sheet.plist", data, size);
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    if (cache->addSpriteFramesWithFile("sheet.plist")) drawEveryFrame(cache);
    cache->removeAllSpriteFrames();
    engine::AutoreleasePool::getInstance()->clear();
    return 0;
}
