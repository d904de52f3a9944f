#pragma once
#include <map>
#include <string>

#include "engine/plugin/PluginProtocol.h"

namespace engine {

class AdsListener;

using TAdsDeveloperInfo = std::map<std::string, std::string>;
using TAdsInfo = std::map<std::string, std::string>;

// A plug-in of an ad network: configured with string maps, asked to show ads, and reporting
// to one listener (not owned).
class ProtocolAds : public PluginProtocol {
public:
    using PluginProtocol::PluginProtocol;

    virtual void configDeveloperInfo(const TAdsDeveloperInfo& developerInfo) = 0;
    virtual void showAds(const TAdsInfo& adsInfo, int position) = 0;

    void setAdsListener(AdsListener* listener) { _listener = listener; }
    AdsListener* getAdsListener() const { return _listener; }

private:
    AdsListener* _listener = nullptr;
};

}  // namespace engine
