#pragma once

// The result codes the AdColony plug-in's wrapper reports.
enum AdColonyAdsResultCode {
    kAdColonyAdsZoneAvailable = 0,
    kAdColonyAdsZoneNotAvailable = 1,
    kAdColonyAdsStarted = 2,
    kAdColonyAdsAttemptFinishedShown = 3,
    kAdColonyAdsAttemptFinishedNotShown = 4,
};
