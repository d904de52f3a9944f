#pragma once
#include <string>
#include <vector>

#include "engine/plugin/ProtocolAds.h"

namespace engine {

class Node;

// Desktop stand-in for the AdColony network. After configuration it reports each configured
// zone available on the next frame; showAds plays a five-second placeholder "video" over the
// running scene, with a countdown and a skip button: watched to the end it reports 3 (shown),
// skipped 4 (not shown), and a short note says which it was. Reports go through deliverAdsResult, as the Java wrapper's
// do.
class AdsAdColony : public ProtocolAds {
public:
    static constexpr const char* kPluginName = "AdsAdColony";
    static constexpr const char* kJavaClassName = "org/tessolin/plugin/AdsAdColony";
    static constexpr int kVideoSeconds = 5;
    // Tag of the placeholder video in the running scene.
    static constexpr int kVideoTag = 9000;
    // Tag of the short note that says how the video ended ("watched", "skipped").
    static constexpr int kOutcomeTag = 9001;
    // Codes of the network.
    static constexpr int kCodeAvailable = 0;
    static constexpr int kCodeStarted = 2;
    static constexpr int kCodeShown = 3;
    static constexpr int kCodeNotShown = 4;

    AdsAdColony();
    ~AdsAdColony() override;

    void configDeveloperInfo(const TAdsDeveloperInfo& developerInfo) override;
    void showAds(const TAdsInfo& adsInfo, int position) override;

private:
    void reportLater(int code, const std::string& zoneID);
    void playVideo(const std::string& zoneID);
    void skipVideo();
    void finishVideo();
    void showOutcome(const std::string& text);

    std::vector<std::string> _zones;
    Node* _video = nullptr;
    std::string _videoZone;
    int _secondsLeft = 0;
    unsigned _reportCount = 0;
};

}  // namespace engine
