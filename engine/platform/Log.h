#pragma once
#include <functional>
#include <string>

namespace engine {

// The engine's log: one line per call to stderr, and to a sink that tests and the headless
// runner install to capture lines.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

class Log {
public:
    static void setSink(std::function<void(const std::string& line)> sink);
    static void write(const std::string& line);
    // Routes the Android log (__android_log_print) to stderr and to the sink as "TAG: text".
    static void installAndroidLogger();
};

}  // namespace engine
