/*
 * Connects a front end's settings and objects to the engine's global services in one pass. The
 * view is registered before it is fitted to the output, and the save folder is created before the
 * paths into it are set.
 */
#include "frontend/FrontEndServices.h"

#include <filesystem>
#include <system_error>

#include "engine/platform/AudioEngine.h"
#include "engine/platform/Device.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "engine/platform/UserDefault.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/View.h"
#include "engine/sdl/SystemFontMeasurer.h"

namespace engine {

namespace {

// One measurer for every run: the engine does not own the text measurer.
TextMeasurer* systemFontMeasurer() {
    static SystemFontMeasurer measurer;
    return &measurer;
}

void createSaveDirectory(const std::string& directory) {
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    // A failure is only logged: install() carries on and still sets the paths in this folder.
    if (error) log("tessolin: cannot create the save folder %s: %s", directory.c_str(), error.message().c_str());
}

}  // namespace

void FrontEndServices::install() {
    if (logSink) Log::setSink(logSink);
    Log::installAndroidLogger();

    View* view = View::create(title, framePixels);
    Director::getInstance()->setOpenGLView(view);
    view->fitViewportInto(outputPixels);

    FileUtils::getInstance()->setResourceRoot(assetRoot);
    createSaveDirectory(saveDirectory);
    FileUtils::getInstance()->setWritablePath(saveDirectory);
    // The current store is dropped before the path changes, so that it does not stay in use with
    // the old path.
    UserDefault::destroyInstance();
    UserDefault::setDatabasePath(saveDirectory + "/" + UserDefault::kFileName);

    Device::setLanguageOverride(language);
    TextMeasurer::install(systemFontMeasurer());
    // Ownership of the backend, and of the host below, is handed over here, so a filled-in struct
    // serves for one install().
    if (audio) AudioEngine::getInstance()->setBackend(std::move(audio));
    if (host) HostActivity::setInstance(std::move(host));
}

}  // namespace engine
