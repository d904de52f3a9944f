#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/base/Types.h"
#include "engine/platform/AudioBackend.h"
#include "engine/plugin/HostActivity.h"

namespace engine {

// What every front end plugs into the engine before the application launches: the log, the
// view, the asset and save folders, the store, the language, the text measurer, the audio
// backend and the host. Each front end fills one in and calls install().
struct FrontEndServices {
    std::string title = "Tessolin";
    Size framePixels;           // the frame the game is laid out for
    Size outputPixels;          // the pixels the view is fitted into
    std::string assetRoot;      // folders stages, fonts, images, sounds
    std::string saveDirectory;  // holds the store (created when missing)
    std::string language;       // "" = from the environment, else "ja", "en", ...
    std::unique_ptr<AudioBackend> audio;
    std::unique_ptr<HostActivity> host;  // none: the engine's logging stand-in stays
    // Where log lines go besides the standard error and the Android log; none by default.
    std::function<void(const std::string&)> logSink;

    // Installs every service above, in the order the engine needs them: the log first, so
    // that the rest can report.
    void install();
};

}  // namespace engine
