#pragma once
#include <iosfwd>
#include <string>

namespace engine {

class HeadlessRunner;
class ScriptCommand;

// Runs a headless script, one command a line:
//   wait S | clock +S | tap X Y | drag X1 Y1 X2 Y2 S | key NAME | ad CODE | dump FILE|- |
//   shot FILE | quit
// (ScriptCommand parses and checks each line). Blank lines and lines starting with '#' are skipped. An unknown command
// or a bad argument is reported with its line number and ends the run.
class ScriptRunner {
public:
    static constexpr int BAD_SCRIPT = 2;

    ScriptRunner(HeadlessRunner& runner, std::ostream& out, std::ostream& errors)
        : _runner(runner), _out(out), _errors(errors) {}

    // Reads and runs commands until quit or the end of the script. In a conversation (the
    // script is standard input) each `dump -` is answered at once: the JSON, then a line "ok".
    // Returns 0, or BAD_SCRIPT after a bad line.
    int run(std::istream& script, bool conversation);

private:
    // "" when the command ran, else what was wrong with it.
    std::string execute(const ScriptCommand& command);
    std::string dump(const std::string& target);

    HeadlessRunner& _runner;
    std::ostream& _out;
    std::ostream& _errors;
    bool _conversation = false;
    bool _quit = false;
};

}  // namespace engine
