#pragma once
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/base/Types.h"

// The options of the tessolin executable:
//   tessolin [--headless [--script FILE|-]] [--save DIR] [--assets DIR] [--lang ja|en]
//            [--window WxH] [--epoch T] [--reset] [--verbose] [--check-drawing] [--help] [--version]
struct CommandLine {
    bool headless = false;
    bool help = false;
    bool version = false;
    bool verbose = false;
    bool reset = false;
    bool checkDrawing = false;  // headless: each shot is compared with the reference drawing
    std::string script;         // "" runs a short smoke run, "-" reads commands from stdin
    std::string saveDirectory;  // "" = the front end's default
    std::string assetRoot = defaultAssetRoot();
    std::string language;                // "" = from the locale
    std::optional<engine::Size> window;  // nullopt = the last run's size, else the default
    std::optional<int64_t> epoch;

    // nullopt, with the reason written to `errors`, for an unknown option or a bad value.
    static std::optional<CommandLine> parse(int argc, const char* const* argv, std::ostream& errors);
    // Installed, the assets beside the program (<prefix>/share/tessolin/assets from
    // <prefix>/bin); otherwise, in the build tree, the source tree's.
    static std::string defaultAssetRoot();
    // One option as --help and the manual page describe it.
    struct OptionHelp {
        std::string_view name;      // "--save"
        std::string_view argument;  // "DIR", or "" for a flag
        std::string_view text;      // one sentence, unwrapped
    };
    // Every option the parser takes, in the order the help lists them.
    static std::span<const OptionHelp> optionHelp();
    // What the keys do, one unwrapped paragraph.
    static std::string_view keysHelp();
    // The --help text; defaultSaveDirectory is where the window keeps the game without --save.
    static void printUsage(std::ostream& out, const std::string& defaultSaveDirectory);
};
