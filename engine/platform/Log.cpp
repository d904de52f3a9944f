/*
 * Turns printf-style calls and Android log lines into finished strings and passes them to
 * Log::write, which alone decides where a line goes. One mutex covers both the console output and
 * the sink, while the verbose and console switches are atomics that change without it.
 */
#include "engine/platform/Log.h"

#include <android/log.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace engine {

namespace {

// Lines may come from any thread (a JNI call attaches its own), so the sink is guarded.
std::mutex& logMutex() {
    static std::mutex mutex;
    return mutex;
}

std::function<void(const std::string&)>& logSink() {
    static std::function<void(const std::string&)> sink;
    return sink;
}

std::atomic<bool> s_verbose{false};
std::atomic<bool> s_console{true};

void writeAndroidLine(const __android_logger_data* data, const char* message) {
    std::string tag = data && data->tag ? data->tag : "";
    bool warning = data && data->priority >= ANDROID_LOG_WARN;
    Log::write(tag + ": " + (message ? message : ""), warning ? Log::Level::WARNING : Log::Level::DEBUG);
}

std::string formatLine(const char* format, va_list args) {
    va_list copy;
    // Formatting uses up an argument list, so the measuring pass runs on a copy and args stays
    // whole for the second pass.
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string line(length > 0 ? length : 0, '\0');
    // For "%d" and 42 the length is 2 and vsnprintf gets 3 bytes, the last for the NUL that lands
    // on the string's own terminator. A failed format leaves the line empty.
    if (length > 0) std::vsnprintf(line.data(), line.size() + 1, format, args);
    return line;
}

}  // namespace

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    Log::write(formatLine(format, args), Log::Level::WARNING);
    va_end(args);
}

void logDebug(const char* format, ...) {
    va_list args;
    va_start(args, format);
    Log::write(formatLine(format, args), Log::Level::DEBUG);
    va_end(args);
}

void Log::setSink(std::function<void(const std::string& line)> sink) {
    std::lock_guard lock(logMutex());
    logSink() = std::move(sink);
}

void Log::write(const std::string& line, Level level) {
    std::lock_guard lock(logMutex());
    if (s_console && (level != Level::DEBUG || s_verbose)) std::fprintf(stderr, "%s\n", line.c_str());
    // The sink runs with the mutex held, so it must not log or call setSink itself: the mutex is
    // not recursive.
    if (logSink()) logSink()(line);
}

void Log::setVerbose(bool verbose) { s_verbose = verbose; }

void Log::setConsole(bool on) { s_console = on; }

void Log::installAndroidLogger() {
    __android_log_set_logger(writeAndroidLine);
    // Debug lines (the JNI bridge logs at debug priority) reach the sink, and stderr when verbose.
    __android_log_set_minimum_priority(ANDROID_LOG_VERBOSE);
}

}  // namespace engine
