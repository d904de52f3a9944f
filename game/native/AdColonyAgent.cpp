/*
 * Loads the ads plug-in when the single agent is created, then turns the game's settings and show
 * requests into the key and value maps the plug-in takes. Results come back through the adapter
 * that getInstance() sets on the plug-in, while the game's own listener is kept by the agent.
 * Without the plug-in the requests do nothing, though configure() still stores the listener.
 */
#include "game/native/AdColonyAgent.h"

#include <new>

#include "engine/platform/Log.h"
#include "engine/plugin/AdReportHook.h"
#include "engine/plugin/AdsResultDelivery.h"
#include "engine/plugin/PluginManager.h"
#include "engine/plugin/ProtocolAds.h"
#include "game/native/AdColonyNativeCallbacks.h"

namespace {

constexpr const char* kPluginName = "AdsAdColony";

// Puts a comma between zones and none at the end: "a" and "b" give "a,b", and an empty list gives
// an empty string.
std::string joinZones(const std::vector<std::string>& zoneIds) {
    std::string joined;
    for (const std::string& zone : zoneIds) {
        if (!joined.empty()) joined += ",";
        joined += zone;
    }
    return joined;
}

}  // namespace

engine::ProtocolAds* AdColonyAgent::_plugin = nullptr;

AdColonyAgent* AdColonyAgent::getInstance() {
    static AdColonyAgent* agent = nullptr;
    if (!agent) {
        agent = new (std::nothrow) AdColonyAgent();
        // The constructor has tried to load the plug-in by now, so _plugin is settled here. If the
        // allocation failed, agent stays null and the next call tries again.
        if (agent && _plugin) _plugin->setAdsListener(&agent->_adapter);
    }
    return agent;
}

AdColonyAgent::AdColonyAgent() {
    // Registered before the plug-in loads, so the receivers are in place by the time it can
    // report.
    AdColonyNativeCallbacks::install();
    if (_plugin) return;
    // The cast also gives null for a plug-in of another kind, so that case is logged like a failed
    // load.
    _plugin = dynamic_cast<engine::ProtocolAds*>(engine::PluginManager::getInstance()->loadPlugin(kPluginName));
    if (!_plugin) engine::log("AdColonyAgent: the ads plug-in %s could not be loaded", kPluginName);
}

void AdColonyAgent::setDebugMode(bool debug) {
    if (_plugin) _plugin->setDebugMode(debug);
}

void AdColonyAgent::configure(const std::string& clientOptions, const std::string& appId,
                              const std::vector<std::string>& zoneIds, AdColonyAdsListener* listener) {
    if (_plugin) {
        _plugin->configDeveloperInfo({
            {"AdColonyClientOptions", clientOptions},
            {"AdColonyAppID", appId},
            {"AdColonyZoneIDs", joinZones(zoneIds)},
        });
        // The headless runner's `ad CODE` reports for the first zone, as the wrapper would.
        std::string className = _plugin->getJavaClassName();
        std::string zone = zoneIds.empty() ? "" : zoneIds.front();
        // The hook holds its own copies of the class name and zone, so it stays usable after
        // configure() returns.
        engine::AdReportHook::set([className, zone](int code) { engine::deliverAdsResult(className, code, zone, ""); });
    }
    setAdsListener(listener);
}

void AdColonyAgent::showVideoAd(const char* zone) {
    if (!_plugin) return;
    _plugin->showAds({{"AdColonyAdType", "interstitial"}, {"AdColonyZoneID", zone}}, 0);
}
