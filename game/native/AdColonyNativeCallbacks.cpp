/*
 * Carries reports from the Java wrapper to the adapter installed on the matching plug-in. A JNI
 * entry point converts the Java strings and hands them to the engine's delivery functions, which
 * reach the handlers registered by install. A handler then finds the plug-in by its Java class
 * name, takes its listener and calls it. install therefore has to run before reports can arrive
 * here.
 */
#include "game/native/AdColonyNativeCallbacks.h"

#include "engine/plugin/AdsResultDelivery.h"
#include "engine/plugin/PluginManager.h"
#include "engine/plugin/PluginUtils.h"
#include "engine/plugin/ProtocolAds.h"
#include "game/native/AdColonyAdsIntenelListener.h"

namespace {

using engine::PluginUtils;

// The loaded plug-in registered under the wrapper's class name, logged as the lookup goes.
engine::PluginProtocol* findPlugin(const char* callback, const std::string& className) {
    engine::PluginProtocol* plugin = engine::PluginManager::getInstance()->findPluginByJavaClassName(className);
    // Logged before the null check, so a failed lookup shows up in the log as a null pointer.
    PluginUtils::outputLog(PluginUtils::kAdsLogTag, "%s(), Get plugin ptr : %p", callback, static_cast<void*>(plugin));
    if (plugin) {
        PluginUtils::outputLog(PluginUtils::kAdsLogTag, "%s(), Get plugin name : %s", callback,
                               plugin->getPluginName().c_str());
    }
    return plugin;
}

// The adapter installed on an ads plug-in, or null.
AdColonyAdsIntenelListener* adapterOf(engine::PluginProtocol* plugin, engine::ProtocolAds*& ads) {
    // Sets ads as well as returning the adapter, because the points handler passes the plug-in
    // along. A null plugin simply casts to null.
    ads = dynamic_cast<engine::ProtocolAds*>(plugin);
    if (!ads) return nullptr;
    // A listener of another type gives null here, and the handlers then drop the report.
    return dynamic_cast<AdColonyAdsIntenelListener*>(ads->getAdsListener());
}

}  // namespace

void AdColonyNativeCallbacks::install() {
    engine::setAdsResultReceiver(&AdColonyNativeCallbacks::onAdsResult);
    engine::setPlayerPointsReceiver(&AdColonyNativeCallbacks::onPlayerGetPoints);
}

void AdColonyNativeCallbacks::onAdsResult(const std::string& className, int code, const std::string& zoneID,
                                          const std::string& msg) {
    engine::ProtocolAds* ads = nullptr;
    AdColonyAdsIntenelListener* adapter = adapterOf(findPlugin("nativeOnAdsResult", className), ads);
    // The C strings point into this call's arguments, so a listener that wants the zone or message
    // later must copy them.
    if (adapter) adapter->onAdsResult(static_cast<AdColonyAdsResultCode>(code), zoneID.c_str(), msg.c_str());
}

void AdColonyNativeCallbacks::onPlayerGetPoints(const std::string& className, const std::string& text, bool success,
                                                const std::string& name, int amount) {
    engine::ProtocolAds* ads = nullptr;
    AdColonyAdsIntenelListener* adapter = adapterOf(findPlugin("nativeOnPlayerGetPoints", className), ads);
    if (adapter) adapter->onPlayerGetPoints(ads, text.c_str(), success, name.c_str(), amount);
}

extern "C" {

// The Java runtime finds this function by its name, which spells out package, class and method;
// renaming either side alone breaks the link.
JNIEXPORT void JNICALL Java_org_tessolin_plugin_AdsAdColony_nativeOnAdsResult(JNIEnv* env, jobject /*caller*/,
                                                                              jstring className, jint code,
                                                                              jstring zoneID, jstring msg) {
    engine::deliverAdsResult(PluginUtils::jstring2string(env, className), code,
                             PluginUtils::jstring2string(env, zoneID), PluginUtils::jstring2string(env, msg));
}

JNIEXPORT void JNICALL Java_org_tessolin_plugin_AdsAdColony_nativeOnPlayerGetPoints(JNIEnv* env, jobject /*caller*/,
                                                                                    jstring className, jstring text,
                                                                                    jboolean success, jstring name,
                                                                                    jint amount) {
    // The comparison turns the JNI byte into a real bool.
    engine::deliverPlayerPoints(PluginUtils::jstring2string(env, className), PluginUtils::jstring2string(env, text),
                                success == JNI_TRUE, PluginUtils::jstring2string(env, name), amount);
}

}  // extern "C"
