#pragma once
#include <jni.h>

#include <string>

namespace engine {

// The plug-in layer's helpers for the Java side: string conversion and its log.
class PluginUtils {
public:
    PluginUtils() = delete;

    // The UTF-8 text of a Java string; "" for a null string.
    static std::string jstring2string(JNIEnv* env, jstring text);
    // One line to the Android log at debug priority under the tag.
    static void outputLog(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));

    static constexpr const char* kAdsLogTag = "PluginAds";
};

}  // namespace engine
