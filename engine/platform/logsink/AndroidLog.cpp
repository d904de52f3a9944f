// The part of Android's liblog that the engine and the game call, for the desktop program and
// the page, which do not link liblog: lines go to the installed logger, else to the engine's
// log as "TAG: text".
#include <android/log.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "engine/platform/Log.h"

namespace {

__android_logger_function installedLogger = nullptr;
int minimumPriority = ANDROID_LOG_INFO;

}  // namespace

extern "C" {

void __android_log_set_logger(__android_logger_function logger) { installedLogger = logger; }

int __android_log_set_minimum_priority(int priority) {
    int previous = minimumPriority;
    minimumPriority = priority;
    return previous;
}

int __android_log_vprint(int priority, const char* tag, const char* format, va_list args) {
    if (priority < minimumPriority) return 0;
    char message[1024];
    int length = std::vsnprintf(message, sizeof message, format, args);
    if (installedLogger) {
        __android_logger_data data{sizeof(__android_logger_data), -1, priority, tag, nullptr, 0};
        installedLogger(&data, message);
    } else {
        engine::Log::write(std::string(tag ? tag : "") + ": " + message);
    }
    return length;
}

int __android_log_write(int priority, const char* tag, const char* text) {
    return __android_log_print(priority, tag, "%s", text);
}

int __android_log_print(int priority, const char* tag, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int length = __android_log_vprint(priority, tag, format, args);
    va_end(args);
    return length;
}

}  // extern "C"
