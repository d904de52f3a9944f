// Headless script lines as the runner reads and parses them; what parses must be within the limits.
#include <cstdlib>
#include <sstream>
#include <string>

#include "headless/ScriptCommand.h"
#include "headless/ScriptLines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream script(std::string(reinterpret_cast<const char*>(data), size));
    engine::ScriptLines lines(script);
    std::string line;
    while (lines.next(line) == engine::ScriptLines::Read::LINE) {
        engine::ScriptCommand command;
        // An empty result means the line parsed; a rejected line is skipped and reading goes on
        // with the next.
        if (!engine::ScriptCommand::parse(line, command).empty()) continue;
        const auto& name = command.name;
        const auto& numbers = command.numbers;
        // The range test is negated as a whole so that a NaN, which fails both comparisons, aborts
        // too. at() runs first and throws when there are too few numbers, so the plain index after
        // it is in range.
        if (name == "wait" && !(numbers.at(0) >= 0 && numbers[0] <= engine::ScriptCommand::kMaxSeconds)) std::abort();
        if (name == "drag" && !(numbers.at(4) >= 0 && numbers[4] <= engine::ScriptCommand::kMaxSeconds)) std::abort();
        if (name == "clock" && (command.integer < 0 || command.integer > engine::ScriptCommand::kMaxClockStep))
            std::abort();
    }
    return 0;
}
