/*
 * Turns one script line into a checked command: parse splits it at whitespace, finds the first
 * word's row in the SYNTAX table and compares the argument count, then parseArguments converts the
 * words into the field that command uses. Errors come back as text, with an empty string for
 * success. The count check comes first because parseArguments indexes its arguments without
 * testing their number.
 */
#include "headless/ScriptCommand.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "engine/base/Types.h"

namespace engine {

namespace {

struct Syntax {
    const char* name;
    size_t arguments;
    const char* usage;
};

// A command with no branch of its own in parseArguments has its arguments read as numbers, so a
// new row that takes a name or a path needs a branch there.
constexpr Syntax SYNTAX[] = {
    {"wait", 1, "wait SECONDS"}, {"clock", 1, "clock +SECONDS"},
    {"tap", 2, "tap X Y"},       {"drag", 5, "drag X1 Y1 X2 Y2 SECONDS"},
    {"key", 1, "key NAME"},      {"ad", 1, "ad CODE"},
    {"dump", 1, "dump FILE|-"},  {"shot", 1, "shot FILE"},
    {"quit", 0, "quit"},
};

const Syntax* findSyntax(const std::string& name) {
    for (const Syntax& syntax : SYNTAX)
        if (name == syntax.name) return &syntax;
    return nullptr;
}

std::vector<std::string> splitWords(const std::string& line) {
    std::istringstream stream(line);
    std::vector<std::string> words;
    for (std::string word; stream >> word;) words.push_back(word);
    return words;
}

// Decimal numbers only, as from_chars reads them; strtof does the reading because the
// browser's C++ library has no floating-point from_chars.
bool parseNumber(const std::string& word, float& value) {
    // The character filter keeps out what strtof would otherwise take: hexadecimal, inf and nan,
    // leading blanks.
    if (word.empty() || word[0] == '+' || word.find_first_not_of("0123456789+-.eE") != std::string::npos) return false;
    char* stop = nullptr;
    // strtof sets errno only on failure, so an old value has to be cleared first.
    errno = 0;
    value = std::strtof(word.c_str(), &stop);
    // 1e99 fails on range, and 1-2 because reading stops at the minus.
    return errno == 0 && stop == word.c_str() + word.size() && std::isfinite(value);
}

bool parseInteger(const std::string& word, long long& value) {
    const char* end = word.data() + word.size();
    auto [stop, error] = std::from_chars(word.data(), end, value);
    return error == std::errc() && stop == end;
}

std::string badNumber(const std::string& word) { return "bad number " + quotedForMessage(word); }

std::string tooLong(const std::string& word, long long limit) {
    return quotedForMessage(word) + " is too long: at most " + std::to_string(limit) + " seconds";
}

// "" for a duration within limits.
std::string checkDuration(const std::string& word, float seconds) {
    if (seconds < 0) return badNumber(word);
    if (seconds > ScriptCommand::kMaxSeconds) return tooLong(word, static_cast<long long>(ScriptCommand::kMaxSeconds));
    return "";
}

}  // namespace

std::string ScriptCommand::parse(const std::string& line, ScriptCommand& command) {
    // Clears what an earlier line left, since numbers are appended to.
    command = ScriptCommand();
    std::vector<std::string> words = splitWords(line);
    if (words.empty() || words[0][0] == '#') return "";
    const Syntax* syntax = findSyntax(words[0]);
    if (!syntax) return "unknown command " + quotedForMessage(words[0]);
    std::vector<std::string> arguments(words.begin() + 1, words.end());
    if (arguments.size() != syntax->arguments) return std::string("expected: ") + syntax->usage;
    command.name = syntax->name;
    return command.parseArguments(arguments);
}

std::string ScriptCommand::parseArguments(const std::vector<std::string>& arguments) {
    if (name == "quit") return "";
    if (name == "dump" || name == "shot") {
        path = arguments[0];
        return "";
    }
    if (name == "clock") {
        const std::string& word = arguments[0];
        // One plus sign is dropped because from_chars takes none: +60 gives 60, while ++60 is
        // still refused.
        if (!parseInteger(word[0] == '+' ? word.substr(1) : word, integer) || integer < 0) return badNumber(word);
        return integer > kMaxClockStep ? tooLong(word, kMaxClockStep) : "";
    }
    if (name == "key") {
        key = keyForName(arguments[0]);
        return key == KeyCode::NONE ? "unknown key " + quotedForMessage(arguments[0]) : "";
    }
    if (name == "ad") {
        // The runner narrows this to int, so a value outside that range is refused here.
        if (!parseInteger(arguments[0], integer) || integer < INT_MIN || integer > INT_MAX)
            return badNumber(arguments[0]);
        return "";
    }
    for (const std::string& word : arguments) {
        float value = 0;
        if (!parseNumber(word, value)) return badNumber(word);
        numbers.push_back(value);
    }
    // Each word added one number, so the two indices match.
    if (name == "wait") return checkDuration(arguments[0], numbers[0]);
    if (name == "drag") return checkDuration(arguments[4], numbers[4]);
    return "";
}

}  // namespace engine
