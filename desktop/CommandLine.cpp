#include "desktop/CommandLine.h"

#include <charconv>
#include <ostream>

namespace {

constexpr int MAX_WINDOW_SIDE = 16384;

bool parseInteger(const std::string& text, long long& value) {
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end;
}

// "640x1136" -> (640, 1136).
std::optional<engine::Size> parseWindow(const std::string& text) {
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
        if (!parseInteger(value, epoch) || epoch < 0) return false;
        options.epoch = epoch;
    }
    return true;
}

bool takesValue(const std::string& option) {
    for (const char* name : {"--script", "--save", "--assets", "--lang", "--window", "--epoch"})
        if (option == name) return true;
    return false;
}

}  // namespace

std::optional<CommandLine> CommandLine::parse(int argc, const char* const* argv, std::ostream& errors) {
    CommandLine options;
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        if (option == "--headless") {
            options.headless = true;
            continue;
        }
        if (!takesValue(option)) {
            errors << "tessolin: unknown option '" << option << "'\n";
            return std::nullopt;
        }
        if (i + 1 == argc) {
            errors << "tessolin: " << option << " needs a value\n";
            return std::nullopt;
        }
        std::string value = argv[++i];
        if (!applyValue(options, option, value)) {
            errors << "tessolin: bad value '" << value << "' for " << option << "\n";
            return std::nullopt;
        }
    }
    if (!options.script.empty() && !options.headless) {
        errors << "tessolin: --script needs --headless\n";
        return std::nullopt;
    }
    return options;
}
