/*
 * Reads a script line by line and carries out each command on the HeadlessRunner before the next
 * line is read. run passes a line from ScriptLines to ScriptCommand::parse and then to execute;
 * both answer with an empty string or a problem, and the first problem ends the run with its line
 * number. Commands ahead of a bad line have therefore already taken effect. quit only sets _quit,
 * which run tests before it reads again.
 */
#include "headless/ScriptRunner.h"

#include <fstream>
#include <istream>
#include <ostream>
#include <sstream>

#include "engine/platform/Log.h"
#include "engine/plugin/AdReportHook.h"
#include "headless/HeadlessRunner.h"
#include "headless/OutputFile.h"
#include "headless/ScriptCommand.h"
#include "headless/ScriptLines.h"

namespace engine {

int ScriptRunner::run(std::istream& script, bool conversation) {
    _conversation = conversation;
    _quit = false;
    int lineNumber = 0;
    ScriptLines lines(script);
    std::string line;
    // _quit is tested first, so nothing is read after quit, when a read from standard input could
    // block.
    for (ScriptLines::Read read; !_quit && (read = lines.next(line)) != ScriptLines::Read::END;) {
        ++lineNumber;
        if (read == ScriptLines::Read::TOO_LONG) {
            _errors << "script line " << lineNumber << ": longer than " << ScriptLines::kMaxLineBytes << " bytes"
                    << std::endl;
            return BAD_SCRIPT;
        }
        ScriptCommand command;
        std::string problem = ScriptCommand::parse(line, command);
        if (problem.empty() && !command.name.empty()) problem = execute(command);
        if (!problem.empty()) {
            _errors << "script line " << lineNumber << ": " << problem << std::endl;
            return BAD_SCRIPT;
        }
    }
    // A read error (a folder given as the script, a failing disk) is not the script's end.
    if (script.bad()) {
        // The read that failed was not counted, hence one more than the last line.
        _errors << "script line " << lineNumber + 1 << ": cannot read the script" << std::endl;
        return BAD_SCRIPT;
    }
    return 0;
}

std::string ScriptRunner::execute(const ScriptCommand& command) {
    const std::string& name = command.name;
    const std::vector<float>& numbers = command.numbers;
    if (name == "quit") {
        _quit = true;
    } else if (name == "dump") {
        return dump(command.path);
    } else if (name == "shot") {
        if (std::string refusal = OutputFile::refusal(command.path); !refusal.empty()) return refusal;
        if (!_runner.shot(command.path)) return "cannot write " + command.path;
        // Any text returned here counts as a problem and ends the run with BAD_SCRIPT.
        if (_runner.checksDrawing()) return _runner.drawingDifference();
    } else if (name == "clock") {
        _runner.advanceClock(command.integer);
    } else if (name == "key") {
        _runner.pressKey(command.key);
    } else if (name == "ad") {
        if (!AdReportHook::deliver(static_cast<int>(command.integer))) log("ad: no ad network");
    } else if (name == "wait") {
        _runner.advance(numbers[0]);
    } else if (name == "tap") {
        _runner.tap(Vec2(numbers[0], numbers[1]));
    } else if (name == "drag") {
        _runner.drag(Vec2(numbers[0], numbers[1]), Vec2(numbers[2], numbers[3]), numbers[4]);
    }
    return "";
}

std::string ScriptRunner::dump(const std::string& target) {
    std::string json = _runner.dumpJson();
    if (target == "-") {
        _out << json << '\n';
        if (_conversation) _out << "ok\n";
        // A program waiting at the other end of a pipe may see nothing until the buffer is
        // flushed.
        _out.flush();
        return "";
    }
    if (std::string refusal = OutputFile::refusal(target); !refusal.empty()) return refusal;
    std::ofstream file(target);
    file << json << '\n';
    // Closing writes out the buffer, so a full disk shows in the state tested next.
    file.close();
    return file ? "" : "cannot write " + target;
}

}  // namespace engine
