#pragma once

// The result codes the AdColony plug-in's wrapper reports. The fixed underlying type makes any
// code from Java a defined value (one without a name is ignored).
enum AdColonyAdsResultCode : int {
    kAdColonyAdsZoneAvailable = 0,
    kAdColonyAdsZoneNotAvailable = 1,
    kAdColonyAdsStarted = 2,
    kAdColonyAdsAttemptFinishedShown = 3,
    kAdColonyAdsAttemptFinishedNotShown = 4,
};
