#pragma once

// The AdColony network's events as the game hears them.
class AdColonyAdsListener {
public:
    virtual void onAdColonyAdAvailabilityChange(bool /*success*/, const char* /*zoneID*/, const char* /*msg*/) {}
    virtual void onAdColonyV4VCReward(bool /*success*/, const char* /*name*/, int /*amount*/) {}
    virtual void onAdColonyAdStarted() {}
    virtual void onAdColonyAdAttemptFinished(bool /*adShown*/) {}

protected:
    ~AdColonyAdsListener() = default;
};
