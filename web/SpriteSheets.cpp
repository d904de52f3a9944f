#include "web/SpriteSheets.h"

#include <emscripten.h>

#include <cstdio>
#include <filesystem>

#include "engine/platform/Log.h"
#include "game/app/GameApp.h"
#include "game/app/SheetDensity.h"

struct SpriteSheets::Request {
    SpriteSheets* owner;
    std::string folder;
    std::string name;
};

namespace {

// clang-format off
// Tells the page that the game cannot start for want of a file; the page says so.
EM_JS(void, tellCannotStart, (const char* file), {
    if (Module.tessolinCannotStart) Module.tessolinCannotStart(UTF8ToString(file));
});
// clang-format on

std::string pictureOf(const std::string& sheet) { return sheet.substr(0, sheet.rfind('.')) + ".png"; }

bool isPicture(const std::string& name) { return name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0; }

}  // namespace

SpriteSheets::SpriteSheets(std::string assetRoot)
    : _assetRoot(std::move(assetRoot)), _sheets(GameApp::spriteSheets()) {}

SpriteSheets::~SpriteSheets() = default;

void SpriteSheets::fetch(int pixelsPerPoint) {
    const std::string folder = SheetDensity::folder(pixelsPerPoint);
    std::error_code error;
    for (const std::string& sheet : _sheets) {
        // The page may have put the sheet there already, fetched beside the game's files.
        const std::string path = _assetRoot + "/" + folder + "/";
        if (std::filesystem::exists(path + sheet, error) && std::filesystem::exists(path + pictureOf(sheet), error))
            continue;
        get(folder, pictureOf(sheet));
    }
}

void SpriteSheets::get(const std::string& folder, const std::string& name) {
    std::error_code error;
    std::filesystem::create_directories(_assetRoot + "/" + folder, error);
    ++_pending;
    _requests.push_back(std::make_unique<Request>(Request{this, folder, name}));
    emscripten_async_wget_data((folder + "/" + name).c_str(), _requests.back().get(), &SpriteSheets::arrived,
                               &SpriteSheets::failed);
}

void SpriteSheets::arrived(void* request, void* data, int size) {
    auto* r = static_cast<Request*>(request);
    SpriteSheets* owner = r->owner;
    const std::string path = owner->_assetRoot + "/" + r->folder + "/" + r->name;
    FILE* file = std::fopen(path.c_str(), "wb");
    const bool written = file && std::fwrite(data, 1, size, file) == static_cast<size_t>(size);
    if (file) std::fclose(file);
    if (!written) {
        engine::log("tessolin: cannot keep %s", path.c_str());
        std::remove(path.c_str());
        owner->fallBack(*r);
    } else if (isPicture(r->name)) {
        // The picture is there: now its frame index.
        owner->get(r->folder, r->name.substr(0, r->name.size() - 4) + ".plist");
    }
    --owner->_pending;
}

void SpriteSheets::failed(void* request) {
    auto* r = static_cast<Request*>(request);
    engine::log("tessolin: %s/%s could not be fetched", r->folder.c_str(), r->name.c_str());
    r->owner->fallBack(*r);
    --r->owner->_pending;
}

// A denser sheet missing a file is fetched whole from the plain set; a plain one has nothing
// to fall back to.
void SpriteSheets::fallBack(const Request& request) {
    const std::string plain = SheetDensity::folder(SheetDensity::kLeast);
    if (request.folder != plain) {
        engine::log("tessolin: the plain sheet is used for %s", request.name.c_str());
        get(plain, isPicture(request.name) ? request.name : request.name.substr(0, request.name.rfind('.')) + ".png");
        return;
    }
    engine::log("tessolin: the game cannot start without %s/%s", plain.c_str(), request.name.c_str());
    _failed = true;
    tellCannotStart((plain + "/" + request.name).c_str());
}
