#pragma once
#include <jni.h>

#include <string>

// The native callbacks of the AdColony plug-in's Java wrapper. The JNI entry points convert
// their Java strings and run the same handlers that the engine's desktop stand-in reaches
// through engine::deliverAdsResult.
class AdColonyNativeCallbacks {
public:
    AdColonyNativeCallbacks() = delete;

    // Registers the handlers with the engine's plug-in layer.
    static void install();

    static void onAdsResult(const std::string& className, int code, const std::string& zoneID, const std::string& msg);
    static void onPlayerGetPoints(const std::string& className, const std::string& text, bool success,
                                  const std::string& name, int amount);
};

extern "C" {
JNIEXPORT void JNICALL Java_org_tessolin_plugin_AdsAdColony_nativeOnAdsResult(JNIEnv* env, jobject caller,
                                                                              jstring className, jint code,
                                                                              jstring zoneID, jstring msg);
JNIEXPORT void JNICALL Java_org_tessolin_plugin_AdsAdColony_nativeOnPlayerGetPoints(JNIEnv* env, jobject caller,
                                                                                    jstring className, jstring text,
                                                                                    jboolean success, jstring name,
                                                                                    jint amount);
}
