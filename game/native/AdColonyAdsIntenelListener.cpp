/*
 * Passes the plug-in's reports on to whichever game listener the agent holds at that moment. The
 * listener is looked up anew for each report, so replacing it through the agent takes effect with
 * the next one, and reports are dropped while none is set.
 */
#include "game/native/AdColonyAdsIntenelListener.h"

#include "game/native/AdColonyAdsListener.h"
#include "game/native/AdColonyAgent.h"

void AdColonyAdsIntenelListener::onAdsResult(AdColonyAdsResultCode code, const char* zoneID, const char* msg) {
    AdColonyAdsListener* listener = AdColonyAgent::getInstance()->getAdsListener();
    if (!listener) return;
    // Only the availability events carry the zone and message further; the started and finished
    // events drop them, and the two finished codes become one call with a shown flag.
    switch (code) {
        case kAdColonyAdsZoneAvailable:
            listener->onAdColonyAdAvailabilityChange(true, zoneID, msg);
            break;
        case kAdColonyAdsZoneNotAvailable:
            listener->onAdColonyAdAvailabilityChange(false, zoneID, msg);
            break;
        case kAdColonyAdsStarted:
            listener->onAdColonyAdStarted();
            break;
        case kAdColonyAdsAttemptFinishedShown:
            listener->onAdColonyAdAttemptFinished(true);
            break;
        case kAdColonyAdsAttemptFinishedNotShown:
            listener->onAdColonyAdAttemptFinished(false);
            break;
    }
}

void AdColonyAdsIntenelListener::onPlayerGetPoints(engine::ProtocolAds* /*plugin*/, const char* /*text*/, bool success,
                                                   const char* name, int amount) {
    AdColonyAdsListener* listener = AdColonyAgent::getInstance()->getAdsListener();
    if (listener) listener->onAdColonyV4VCReward(success, name, amount);
}
