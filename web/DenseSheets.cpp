/*
 * Downloads the denser sheets as one chain per sheet: a picture that arrives and is written
 * requests its own .plist. The callbacks come later with a bare Request pointer, so _requests
 * keeps each Request until this object dies, and the object must outlive the last callback.
 * _pending counts the requests still open.
 */
#include "web/DenseSheets.h"

#include <emscripten.h>

#include <cstdio>
#include <filesystem>

#include "engine/platform/Log.h"
#include "game/app/GameApp.h"
#include "game/app/SheetDensity.h"

struct DenseSheets::Request {
    DenseSheets* owner;
    std::string name;
};

namespace {
std::string pictureOf(const std::string& sheet) { return sheet.substr(0, sheet.rfind('.')) + ".png"; }
}  // namespace

DenseSheets::DenseSheets(std::string assetRoot) : _assetRoot(std::move(assetRoot)), _sheets(GameApp::spriteSheets()) {}

DenseSheets::~DenseSheets() = default;

void DenseSheets::fetch(int pixelsPerPoint) {
    // Returning here leaves _pending at 0, so isSettled() is true at once.
    if (pixelsPerPoint <= SheetDensity::kLeast) return;
    _folder = SheetDensity::folder(pixelsPerPoint);
    std::error_code error;
    std::filesystem::create_directories(_assetRoot + "/" + _folder, error);
    for (const std::string& sheet : _sheets) get(pictureOf(sheet));
}

void DenseSheets::get(const std::string& name) {
    ++_pending;
    // Each Request has its own heap block, so the pointer handed to the browser stays good when
    // the vector grows.
    _requests.push_back(std::make_unique<Request>(Request{this, name}));
    emscripten_async_wget_data((_folder + "/" + name).c_str(), _requests.back().get(), &DenseSheets::arrived,
                               &DenseSheets::failed);
}

void DenseSheets::arrived(void* request, void* data, int size) {
    auto* r = static_cast<Request*>(request);
    DenseSheets* owner = r->owner;
    const std::string path = owner->_assetRoot + "/" + owner->_folder + "/" + r->name;
    FILE* file = std::fopen(path.c_str(), "wb");
    const bool written = file && std::fwrite(data, 1, size, file) == static_cast<size_t>(size);
    if (file) std::fclose(file);
    if (!written) {
        engine::log("tessolin: cannot keep %s; the plain sheet is used", path.c_str());
        std::remove(path.c_str());
    } else if (r->name.size() > 4 && r->name.compare(r->name.size() - 4, 4, ".png") == 0) {
        // The picture is there: now its frame index.
        owner->get(r->name.substr(0, r->name.size() - 4) + ".plist");
    }
    // Lowered last: a stored picture has already raised the count for its .plist (1, 2, then 1),
    // so isSettled() cannot turn true between the two.
    --owner->_pending;
}

void DenseSheets::failed(void* request) {
    auto* r = static_cast<Request*>(request);
    engine::log("tessolin: %s/%s could not be fetched; the plain sheet is used", r->owner->_folder.c_str(),
                r->name.c_str());
    --r->owner->_pending;
}
