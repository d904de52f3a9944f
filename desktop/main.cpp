// tessolin: the game in a desktop window, or headless (virtual clock, no window) for scripts.
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <optional>

#include "desktop/CommandLine.h"
#include "desktop/DesktopWindow.h"
#include "desktop/SaveFolderLock.h"
#include "desktop/SaveReset.h"
#include "desktop/TemporaryDirectory.h"
#include "desktop/TextLanguage.h"
#include "engine/platform/Log.h"
#include "game/app/GameApp.h"
#include "headless/HeadlessRunner.h"
#include "headless/ScriptRunner.h"

namespace {

// How long a headless run without a script lets the game run.
constexpr float SMOKE_RUN_SECONDS = 3;

// Returns the process's exit status: BAD_SCRIPT for an unreadable script file, 1 when the launch
// fails, 0 after a run without a script, otherwise what the script run returns.
int runHeadless(const CommandLine& options) {
    // Declared before the runner so that it is destroyed after it, and the directory outlasts
    // whatever the runner still does with its save. It is created even when a save directory was
    // given.
    TemporaryDirectory temporarySave;
    engine::HeadlessRunner::Options runnerOptions;
    runnerOptions.assetRoot = options.assetRoot;
    runnerOptions.saveDirectory = options.saveDirectory.empty() ? temporarySave.path() : options.saveDirectory;
    runnerOptions.language = options.language;
    if (options.window) runnerOptions.windowPixels = *options.window;
    if (options.epoch) runnerOptions.epoch = *options.epoch;
    runnerOptions.checkDrawing = options.checkDrawing;

    std::ifstream scriptFile;
    // Opened before the launch, so a wrong path ends the run without starting the game. For "-"
    // the stream stays closed, since the script comes from standard input.
    if (!options.script.empty() && options.script != "-") {
        scriptFile.open(options.script);
        if (!scriptFile) {
            std::cerr << "tessolin: cannot read script " << options.script << "\n";
            return engine::ScriptRunner::BAD_SCRIPT;
        }
    }

    engine::HeadlessRunner runner(runnerOptions);
    GameApp application;
    if (!runner.launch(application)) {
        std::cerr << "tessolin: the application did not launch\n";
        return 1;
    }
    if (options.script.empty()) {
        runner.advance(SMOKE_RUN_SECONDS);
        return 0;
    }
    engine::ScriptRunner script(runner, std::cout, std::cerr);
    if (options.script == "-") return script.run(std::cin, true);
    return script.run(scriptFile, false);
}

int runWindow(const CommandLine& options) {
    DesktopWindow window(options);
    GameApp application;
    return window.run(application);
}

// The directory whose save --reset clears: the one the run is going to use.
std::string saveDirectoryOf(const CommandLine& options) {
    if (!options.saveDirectory.empty()) return options.saveDirectory;
    // A headless run without a directory gets a new temporary one, which has no save to clear;
    // main takes "" as a sign to skip the reset.
    return options.headless ? "" : DesktopWindow::defaultSaveDirectory();
}

// One copy of the game per save folder (a reset included): false, after saying so, when another
// copy runs on it. A headless run without --save keeps nothing and needs no lock.
bool takeSaveFolder(const CommandLine& options, std::optional<SaveFolderLock>& lock) {
    const std::string folder = saveDirectoryOf(options);
    if (folder.empty()) return true;
    lock.emplace(folder);
    if (lock->state() != SaveFolderLock::State::HELD_ELSEWHERE) return true;
    std::cerr << "tessolin: " << (options.reset ? "nothing was reset: " : "")
              << "the game is already running on the save in " << folder << "\n";
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    auto options = CommandLine::parse(argc, argv, std::cerr);
    if (!options) return engine::ScriptRunner::BAD_SCRIPT;
    if (options->help) {
        CommandLine::printUsage(std::cout, DesktopWindow::defaultSaveDirectory());
        return 0;
    }
    if (options->version) {
        std::cout << "tessolin " << TESSOLIN_VERSION << "\n";
        return 0;
    }
    engine::Log::setVerbose(options->verbose);
    options->language = TextLanguage::resolve(options->language);
    std::optional<SaveFolderLock> saveFolder;
    if (!takeSaveFolder(*options, saveFolder)) return 1;
    if (options->reset && !saveDirectoryOf(*options).empty()) {
        // A script on standard input is not a player who can answer.
        bool ask = isatty(STDIN_FILENO) && options->script != "-";
        auto outcome = SaveReset::run(saveDirectoryOf(*options), ask, std::cin, std::cerr);
        if (outcome == SaveReset::Outcome::DECLINED || outcome == SaveReset::Outcome::FAILED) return 1;
    }
    return options->headless ? runHeadless(*options) : runWindow(*options);
}
