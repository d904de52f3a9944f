/*
 * Turns the program's arguments into a CommandLine and writes the help text. The OPTIONS table
 * ties the two together: takesValue looks up there whether an option is followed by a value, and
 * optionHelp and printUsage show its rows. Parsing goes argument by argument, first through
 * applyFlag, then takesValue and applyValue; rules between options wait until all arguments are
 * read. The first failure writes one line to the error stream and gives nullopt, so a caller never
 * gets half-read options.
 */
#include "desktop/CommandLine.h"

#include <charconv>
#include <filesystem>
#include <ostream>
#include <system_error>
#include <utility>

#include "engine/base/Types.h"
#include "engine/platform/UserDefault.h"
#include "headless/HeadlessRunner.h"

namespace {

// Limits both sides before they become floats, which hold whole numbers of this size exactly. A
// headless run has its own limit, checked in parse.
constexpr int MAX_WINDOW_SIDE = 16384;

// A row alone does not make an option work. A flag also needs a branch in applyFlag, or parse
// reports it as unknown; an option with an argument needs one in applyValue, or its value is read
// and dropped. An empty argument text is what marks a flag.
constexpr CommandLine::OptionHelp OPTIONS[] = {
    {"--save", "DIR", "keep the saved game in DIR instead of the usual folder (see below)"},
    {"--assets", "DIR", "read the pictures, sounds and stages from DIR instead of the installed ones"},
    {"--lang", "ja|en", "texts in Japanese or English (default: from the locale)"},
    {"--window", "WxH",
     "window size in pixels, e.g. 720x1280, fitted to the screen (default: the size the window had when the "
     "game last closed); at most 4096x4096 with --headless"},
    {"--reset", "",
     "start a fresh game; the saved game is first moved to a backup copy beside it (asks first when "
     "standard input is a terminal)"},
    {"--verbose", "", "also print debug lines (host, ads and bridge calls)"},
    {"--headless", "", "no window: a virtual clock, for scripts and tests"},
    {"--script", "FILE|-", "with --headless, run the commands in FILE (- reads standard input)"},
    {"--epoch", "T", "with --headless, start the game's wall clock at T seconds since 1970 (at most 2^40)"},
    {"--check-drawing", "",
     "with --headless, draw each shot the plain reference way too and stop when the two pictures "
     "differ in a pixel"},
    {"--help", "", "show this help and exit"},
    {"--version", "", "show the version and exit"},
};

// The whole text must be a decimal number: "12px" stops before the end, and "", "+5", " 5" and a
// number too large for long long fail as well. A minus sign is accepted, so callers check the
// range themselves.
bool parseInteger(const std::string& text, long long& value) {
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end;
}

// "640x1136" -> (640, 1136).
std::optional<engine::Size> parseWindow(const std::string& text) {
    // Splits at the first lower-case x; in "1x2x3" the second part is "2x3", which parseInteger
    // refuses.
    size_t cross = text.find('x');
    long long width = 0, height = 0;
    if (cross == std::string::npos || !parseInteger(text.substr(0, cross), width) ||
        !parseInteger(text.substr(cross + 1), height))
        return std::nullopt;
    if (width <= 0 || height <= 0 || width > MAX_WINDOW_SIDE || height > MAX_WINDOW_SIDE) return std::nullopt;
    return engine::Size(static_cast<float>(width), static_cast<float>(height));
}

// Stores the value of an option that takes one; false when the value is bad.
bool applyValue(CommandLine& options, const std::string& option, const std::string& value) {
    if (option == "--script") {
        options.script = value;
    } else if (option == "--save") {
        options.saveDirectory = value;
    } else if (option == "--assets") {
        // Without its stages folder the game would run blank.
        std::error_code error;
        // The error_code overload returns false for a missing or unreadable folder instead of
        // throwing, so the user gets the ordinary bad value message.
        if (!std::filesystem::is_directory(std::filesystem::path(value) / "stages", error)) return false;
        options.assetRoot = value;
    } else if (option == "--lang") {
        if (value != "ja" && value != "en") return false;
        options.language = value;
    } else if (option == "--window") {
        auto window = parseWindow(value);
        if (!window) return false;
        options.window = *window;
    } else if (option == "--epoch") {
        long long epoch = 0;
        // 0 is a valid time, which is why epoch is an optional: parse can tell it from an option
        // not given.
        if (!parseInteger(value, epoch) || epoch < 0 || epoch > engine::HeadlessRunner::MAX_EPOCH) return false;
        options.epoch = epoch;
    }
    return true;
}

// False for a flag as well as for an unknown name. parse asks only after applyFlag has declined
// the option, so there false means unknown.
bool takesValue(const std::string& option) {
    for (const CommandLine::OptionHelp& known : OPTIONS)
        if (known.name == option) return !known.argument.empty();
    return false;
}

// Options without a value; false when the option is not one of them.
bool applyFlag(CommandLine& options, const std::string& option) {
    if (option == "--headless")
        options.headless = true;
    else if (option == "--help")
        options.help = true;
    else if (option == "--version")
        options.version = true;
    else if (option == "--verbose")
        options.verbose = true;
    else if (option == "--reset")
        options.reset = true;
    else if (option == "--check-drawing")
        options.checkDrawing = true;
    else
        return false;
    return true;
}

}  // namespace

std::string CommandLine::defaultAssetRoot() {
    std::error_code error;
    // The link names the running executable, so the assets are found whatever the current
    // directory is.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        // lexically_normal folds ".." in the text of the path: from /usr/bin, a relative
        // ../share/x becomes /usr/share/x, which also reads better in the help.
        const std::filesystem::path installed = (program.parent_path() / TESSOLIN_INSTALLED_ASSETS).lexically_normal();
        if (std::filesystem::is_directory(installed / "stages", error)) return installed.string();
    }
    return TESSOLIN_FALLBACK_ASSETS;
}

// Options may come in any order, and a repeated one keeps its last value. --help does not end the
// parsing, so a mistake after it is still reported.
std::optional<CommandLine> CommandLine::parse(int argc, const char* const* argv, std::ostream& errors) {
    CommandLine options;
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        if (applyFlag(options, option)) continue;
        if (!takesValue(option)) {
            errors << "tessolin: unknown option " << engine::quotedForMessage(option)
                   << " (tessolin --help lists the options)\n";
            return std::nullopt;
        }
        if (i + 1 == argc) {
            errors << "tessolin: " << option << " needs a value\n";
            return std::nullopt;
        }
        // The next argument is taken as it stands, even when it looks like an option: "--save
        // --reset" saves in a folder named --reset.
        std::string value = argv[++i];
        if (!applyValue(options, option, value)) {
            errors << "tessolin: bad value " << engine::quotedForMessage(value) << " for " << option << "\n";
            return std::nullopt;
        }
    }
    // Checked after the loop because --headless may follow the option that needs it.
    for (const auto& [given, option] :
         {std::pair{!options.script.empty(), "--script"}, std::pair{options.epoch.has_value(), "--epoch"}}) {
        if (given && !options.headless) {
            errors << "tessolin: " << option << " needs --headless\n";
            return std::nullopt;
        }
    }
    const int headlessSide = engine::HeadlessRunner::MAX_WINDOW_SIDE;
    if (options.headless && options.window &&
        (options.window->width > headlessSide || options.window->height > headlessSide)) {
        errors << "tessolin: --window: a headless run draws at most " << headlessSide << "x" << headlessSide
               << " pixels\n";
        return std::nullopt;
    }
    return options;
}

namespace {

constexpr std::string_view KEYS =
    "1-5 or the first letter of a colour press the colour buttons; Esc closes a dialog or opens "
    "the settings; Enter or Space presses a dialog's main button and, on the map, opens the newest "
    "stage; W shows a stage's best line, which Esc, Enter or Space stop; Up, Down, Page Up, Page "
    "Down, Home (stage 1) and End (stage 100) scroll the map; F11 or Alt+Enter switch full screen.";

constexpr size_t HELP_WIDTH = 80;
// The longest heads, such as "  --script FILE|-", have 17 characters, which leaves two spaces
// before the text.
constexpr size_t OPTION_COLUMN = 19;

// Writes text in lines of at most `width` columns, every line after the first indented by `indent`.
void writeWrapped(std::ostream& out, std::string_view text, size_t firstColumn, size_t indent) {
    size_t column = firstColumn;
    bool lineEmpty = true;
    while (!text.empty()) {
        size_t space = text.find(' ');
        std::string_view word = text.substr(0, space);
        // The last word needs its own case: npos + 1 wraps round to 0, so substr would return the
        // same text again and the loop would never end.
        text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
        // The 1 is the joining space. At column 76 a word of 3 letters fills the line to exactly
        // 80, while one of 4 moves down. A word longer than a line is written whole.
        if (!lineEmpty && column + 1 + word.size() > HELP_WIDTH) {
            out << "\n" << std::string(indent, ' ');
            column = indent;
            lineEmpty = true;
        }
        if (!lineEmpty) {
            out << ' ';
            ++column;
        }
        out << word;
        column += word.size();
        lineEmpty = false;
    }
    out << "\n";
}

}  // namespace

// The span stays valid for the whole run, since OPTIONS is a constant with static storage.
std::span<const CommandLine::OptionHelp> CommandLine::optionHelp() { return OPTIONS; }

std::string_view CommandLine::keysHelp() { return KEYS; }

void CommandLine::printUsage(std::ostream& out, const std::string& defaultSaveDirectory) {
    out << "Usage: tessolin [OPTION]...\n"
           "Plays Tessolin, a colour-flood puzzle of 100 stages, in a window.\n"
           "\n";
    for (const OptionHelp& option : OPTIONS) {
        std::string head = "  " + std::string(option.name);
        if (!option.argument.empty()) head += " " + std::string(option.argument);
        out << head;
        // Keeps at least two spaces after the head: 17 characters are padded to 19, while 18 or
        // more put the text on the next line.
        if (head.size() + 1 < OPTION_COLUMN)
            out << std::string(OPTION_COLUMN - head.size(), ' ');
        else
            out << "\n" << std::string(OPTION_COLUMN, ' ');
        writeWrapped(out, option.text, OPTION_COLUMN, OPTION_COLUMN);
    }
    out << "\n";
    writeWrapped(out,
                 "Progress is saved in " + defaultSaveDirectory + "/" + engine::UserDefault::kFileName +
                     " (or in DIR with --save; a headless run without --save keeps "
                     "nothing). The window's size and position are kept beside it in window.txt. The "
                     "pictures, sounds and stages are read from " +
                     defaultAssetRoot() + ".",
                 0, 0);
    out << "\n";
    writeWrapped(out, "Keys: " + std::string(KEYS), 0, 0);
}
