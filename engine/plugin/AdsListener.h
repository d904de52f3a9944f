#pragma once

namespace engine {

class ProtocolAds;

// Result codes every ads plug-in reports through the standard listener operation.
enum class AdsResultCode {
    kAdsReceived = 0,
    kAdsShown = 1,
    kAdsDismissed = 2,
    kPointsSpendSucceed = 3,
    kPointsSpendFailed = 4,
    kNetworkError = 5,
    kUnknownError = 6,
};

// Hears an ads plug-in's standard reports.
class AdsListener {
public:
    virtual ~AdsListener() = default;
    virtual void onAdsResult(AdsResultCode code, const char* msg) = 0;
    virtual void onPlayerGetPoints(ProtocolAds* plugin, int points) = 0;
};

}  // namespace engine
