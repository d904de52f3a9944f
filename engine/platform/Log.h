#pragma once
#include <functional>
#include <string>

namespace engine {

// The engine's log: one line per call to stderr, and to a sink that tests and the headless
// runner install to capture lines. Warnings and errors reach stderr unless the console is off
// (fuzzing, where every input is bad); debug lines only when the log is verbose. The sink hears
// every line.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logDebug(const char* format, ...) __attribute__((format(printf, 1, 2)));

class Log {
public:
    enum class Level { DEBUG, WARNING };

    static void setSink(std::function<void(const std::string& line)> sink);
    static void write(const std::string& line, Level level = Level::WARNING);
    // Debug lines go to stderr too (off by default).
    static void setVerbose(bool verbose);
    // Whether lines reach stderr at all (on by default).
    static void setConsole(bool on);
    // Routes the Android log (__android_log_print) to stderr and to the sink as "TAG: text";
    // lines below warning priority count as debug lines.
    static void installAndroidLogger();
};

}  // namespace engine
