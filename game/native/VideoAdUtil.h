#pragma once
#include "game/native/AdColonyAdsListener.h"

class AdColonyAgent;
class VideoAdDelegate;

// The rewarded-video service: configures the ad network at launch, remembers whether a video
// is available, plays one for a delegate and tells it whether the video was shown.
class VideoAdUtil : public AdColonyAdsListener {
public:
    static VideoAdUtil* getInstance();

    void showAdVideo(VideoAdDelegate* delegate);
    bool confirmIsVideoAvalable();
    // A delegate that goes away withdraws itself, so a later result reaches nothing.
    // True when it was still waiting for a result.
    bool withdrawDelegate(VideoAdDelegate* delegate);

    void onAdColonyAdAvailabilityChange(bool success, const char* zoneID, const char* msg) override;
    void onAdColonyAdStarted() override;
    void onAdColonyAdAttemptFinished(bool adShown) override;
    virtual ~VideoAdUtil() = default;

private:
    VideoAdUtil() = default;
    bool init();

    static VideoAdUtil* _sharedVideoAdUtil;
    AdColonyAgent* _agent = nullptr;
    VideoAdDelegate* _delegate = nullptr;
    bool _available = false;
};
