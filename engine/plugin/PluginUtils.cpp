/*
 * Copies Java strings into std::string and forwards printf-style messages to the Android log.
 */
#include "engine/plugin/PluginUtils.h"

#include <android/log.h>

#include <cstdarg>

namespace engine {

std::string PluginUtils::jstring2string(JNIEnv* env, jstring text) {
    if (!env || !text) return "";
    const char* chars = env->GetStringUTFChars(text, nullptr);
    // The JVM returns null here when it cannot allocate the characters.
    if (!chars) return "";
    // Copied before the release, after which chars is no longer valid.
    std::string result(chars);
    env->ReleaseStringUTFChars(text, chars);
    return result;
}

void PluginUtils::outputLog(const char* tag, const char* format, ...) {
    va_list args;
    va_start(args, format);
    __android_log_vprint(ANDROID_LOG_DEBUG, tag, format, args);
    va_end(args);
}

}  // namespace engine
