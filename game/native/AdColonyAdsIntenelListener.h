#pragma once
#include "engine/plugin/AdsListener.h"
#include "game/native/AdColonyAdsResultCode.h"

// Installed as the AdColony plug-in's listener: turns the network's reports into calls of the
// game's AdColonyAdsListener (the one the agent holds).
class AdColonyAdsIntenelListener : public engine::AdsListener {
public:
    void onAdsResult(engine::AdsResultCode /*code*/, const char* /*msg*/) override {}
    void onPlayerGetPoints(engine::ProtocolAds* /*plugin*/, int /*points*/) override {}

    virtual void onAdsResult(AdColonyAdsResultCode code, const char* zoneID, const char* msg);
    virtual void onPlayerGetPoints(engine::ProtocolAds* plugin, const char* text, bool success, const char* name,
                                   int amount);
};
