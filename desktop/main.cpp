// tessolin: the game in a desktop window, or headless (virtual clock, no window) for scripts.
#include <fstream>
#include <iostream>

#include "desktop/CommandLine.h"
#include "desktop/DesktopWindow.h"
#include "desktop/TemporaryDirectory.h"
#include "engine/testing/HeadlessRunner.h"
#include "engine/testing/ScriptRunner.h"
#include "game/app/GameApp.h"

namespace {

// How long a headless run without a script lets the game run.
constexpr float SMOKE_RUN_SECONDS = 3;

int runHeadless(const CommandLine& options) {
    TemporaryDirectory temporarySave;
    engine::HeadlessRunner::Options runnerOptions;
    runnerOptions.assetRoot = options.assetRoot;
    runnerOptions.saveDirectory = options.saveDirectory.empty() ? temporarySave.path() : options.saveDirectory;
    runnerOptions.language = options.language;
    runnerOptions.windowPixels = options.window;
    if (options.epoch) runnerOptions.epoch = *options.epoch;

    std::ifstream scriptFile;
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

}  // namespace

int main(int argc, char** argv) {
    auto options = CommandLine::parse(argc, argv, std::cerr);
    if (!options) return engine::ScriptRunner::BAD_SCRIPT;
    return options->headless ? runHeadless(*options) : runWindow(*options);
}
