/*
 * Runs a text script line by line against the headless runner. run() splits a line into words and
 * passes them to execute(), which checks the name and argument count against COMMANDS, parses the
 * arguments and calls the runner. Problems come back as a string, empty on success; the first one
 * is written to _errors with its line number and ends the run with BAD_SCRIPT. execute() sets
 * _quit, which stops run()'s loop.
 */
#include "engine/testing/ScriptRunner.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <istream>
#include <ostream>
#include <sstream>

#include "engine/platform/Log.h"
#include "engine/runtime/KeyCode.h"
#include "engine/testing/AdReportHook.h"
#include "engine/testing/HeadlessRunner.h"

namespace engine {

namespace {

struct Command {
    const char* name;
    size_t arguments;
    const char* usage;
};

// A command needs a row here and a branch in execute(). With a row alone, numeric arguments would
// be accepted and nothing would happen.
constexpr Command COMMANDS[] = {
    {"wait", 1, "wait SECONDS"},
    {"clock", 1, "clock +SECONDS"},
    {"tap", 2, "tap X Y"},
    {"drag", 5, "drag X1 Y1 X2 Y2 SECONDS"},
    {"key", 1, "key NAME"},
    {"ad", 1, "ad CODE"},
    {"dump", 1, "dump FILE|-"},
    {"shot", 1, "shot FILE"},
    {"quit", 0, "quit"},
};

const Command* findCommand(const std::string& name) {
    for (const Command& command : COMMANDS)
        if (name == command.name) return &command;
    return nullptr;
}

std::vector<std::string> splitWords(const std::string& line) {
    std::istringstream stream(line);
    std::vector<std::string> words;
    for (std::string word; stream >> word;) words.push_back(word);
    return words;
}

// The whole word must be used up, so "1.5s" is refused although from_chars reads 1.5 from it.
// from_chars also accepts "inf" and "nan", which isfinite turns away.
bool parseNumber(const std::string& word, float& value) {
    const char* end = word.data() + word.size();
    auto [stop, error] = std::from_chars(word.data(), end, value);
    return error == std::errc() && stop == end && std::isfinite(value);
}

bool parseInteger(const std::string& word, long long& value) {
    const char* end = word.data() + word.size();
    auto [stop, error] = std::from_chars(word.data(), end, value);
    return error == std::errc() && stop == end;
}

std::string badNumber(const std::string& word) {
    return "bad number '" + word + "'";
}

// Parses every word as a number; "" or the complaint about the first one that is not.
std::string parseNumbers(const std::vector<std::string>& words, std::vector<float>& numbers) {
    for (const std::string& word : words) {
        float value = 0;
        if (!parseNumber(word, value)) return badNumber(word);
        numbers.push_back(value);
    }
    return "";
}

}  // namespace

// The flags are set anew on each call, so a quit in one script does not stop the next. Quitting
// returns 0, as the end of the script does.
int ScriptRunner::run(std::istream& script, bool conversation) {
    _conversation = conversation;
    _quit = false;
    int lineNumber = 0;
    for (std::string line; !_quit && std::getline(script, line);) {
        ++lineNumber;
        std::vector<std::string> words = splitWords(line);
        // The empty test must come first, since a blank line has no words[0]. Leading spaces are
        // gone by now, so an indented # starts a comment too.
        if (words.empty() || words[0][0] == '#') continue;
        std::string problem = execute(words);
        if (!problem.empty()) {
            _errors << "script line " << lineNumber << ": " << problem << std::endl;
            return BAD_SCRIPT;
        }
    }
    return 0;
}

std::string ScriptRunner::execute(const std::vector<std::string>& words) {
    const Command* command = findCommand(words[0]);
    if (!command) return "unknown command '" + words[0] + "'";
    std::vector<std::string> arguments(words.begin() + 1, words.end());
    if (arguments.size() != command->arguments) return std::string("expected: ") + command->usage;
    const std::string name = command->name;

    if (name == "quit") {
        _quit = true;
        return "";
    }
    if (name == "dump") return dump(arguments[0]);
    if (name == "shot") return _runner.shot(arguments[0]) ? "" : "cannot write " + arguments[0];
    if (name == "clock") {
        // from_chars takes no leading plus, so it is cut off: "+60" and "60" both advance the
        // clock by 60. A lone "+" leaves an empty string, which fails to parse.
        std::string seconds = arguments[0][0] == '+' ? arguments[0].substr(1) : arguments[0];
        long long value = 0;
        if (!parseInteger(seconds, value) || value < 0) return badNumber(arguments[0]);
        _runner.advanceClock(value);
        return "";
    }
    if (name == "key") {
        KeyCode key = keyForName(arguments[0]);
        if (key == KeyCode::NONE) return "unknown key '" + arguments[0] + "'";
        _runner.pressKey(key);
        return "";
    }
    if (name == "ad") {
        long long code = 0;
        // The code must survive the cast to int: 4294967297 would turn into 1 with a 32-bit int,
        // so it is refused.
        if (!parseInteger(arguments[0], code) || code != static_cast<int>(code)) return badNumber(arguments[0]);
        // An undelivered code is logged and the script goes on.
        if (!AdReportHook::deliver(static_cast<int>(code))) log("ad: no ad network");
        return "";
    }

    // Just wait, tap and drag get this far, and their arguments are all numbers. Durations are
    // then checked for a negative value; coordinates may be negative.
    std::vector<float> numbers;
    std::string problem = parseNumbers(arguments, numbers);
    if (!problem.empty()) return problem;
    if (name == "wait") {
        if (numbers[0] < 0) return badNumber(arguments[0]);
        _runner.advance(numbers[0]);
    } else if (name == "tap") {
        _runner.tap(Vec2(numbers[0], numbers[1]));
    } else if (name == "drag") {
        if (numbers[4] < 0) return badNumber(arguments[4]);
        _runner.drag(Vec2(numbers[0], numbers[1]), Vec2(numbers[2], numbers[3]), numbers[4]);
    }
    return "";
}

std::string ScriptRunner::dump(const std::string& target) {
    std::string json = _runner.dumpJson();
    if (target == "-") {
        _out << json << '\n';
        // In a conversation this line marks the end of the JSON. The flush below keeps a reader on
        // the other end of a pipe from waiting for buffered text.
        if (_conversation) _out << "ok\n";
        _out.flush();
        return "";
    }
    std::ofstream file(target);
    file << json << '\n';
    // Closing writes out the buffer, so a full disk shows in the state tested next, as does a file
    // that could not be opened.
    file.close();
    return file ? "" : "cannot write " + target;
}

}  // namespace engine
