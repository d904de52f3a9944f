#include "engine/platform/Log.h"

#include <android/log.h>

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

void writeAndroidLine(const __android_logger_data* data, const char* message) {
    std::string tag = data && data->tag ? data->tag : "";
    Log::write(tag + ": " + (message ? message : ""));
}

}  // namespace

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string line(length > 0 ? length : 0, '\0');
    if (length > 0) std::vsnprintf(line.data(), line.size() + 1, format, args);
    va_end(args);
    Log::write(line);
}

void Log::setSink(std::function<void(const std::string& line)> sink) {
    std::lock_guard lock(logMutex());
    logSink() = std::move(sink);
}

void Log::write(const std::string& line) {
    std::lock_guard lock(logMutex());
    std::fprintf(stderr, "%s\n", line.c_str());
    if (logSink()) logSink()(line);
}

void Log::installAndroidLogger() {
    __android_log_set_logger(writeAndroidLine);
    // Debug lines (the JNI bridge logs at debug priority) must come through too.
    __android_log_set_minimum_priority(ANDROID_LOG_VERBOSE);
}

}  // namespace engine
