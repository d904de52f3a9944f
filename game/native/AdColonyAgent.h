#pragma once
#include <string>
#include <vector>

#include "game/native/AdColonyAdsIntenelListener.h"

namespace engine {
class ProtocolAds;
}
class AdColonyAdsListener;

// Drives the AdColony network through the engine's ads plug-in "AdsAdColony".
class AdColonyAgent {
public:
    // The first call loads the plug-in and installs the listener adapter on it.
    static AdColonyAgent* getInstance();

    void setDebugMode(bool debug);
    void configure(const std::string& clientOptions, const std::string& appId, const std::vector<std::string>& zoneIds,
                   AdColonyAdsListener* listener);
    void setAdsListener(AdColonyAdsListener* listener) { _listener = listener; }
    AdColonyAdsListener* getAdsListener() const { return _listener; }
    void showVideoAd(const char* zone);

private:
    AdColonyAgent();
    static engine::ProtocolAds* _plugin;
    AdColonyAdsListener* _listener = nullptr;
    // Installed on the plug-in, which only refers to it; it lives as long as the agent.
    AdColonyAdsIntenelListener _adapter;
};
