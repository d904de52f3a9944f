/*
 * Keeps one shared listener between the game and the ad agent. getInstance() creates and
 * configures it on first use; from then on the agent's callbacks update _available and pass the
 * end of an attempt to the one delegate held. That delegate is a borrowed pointer, set by
 * showAdVideo() and cleared by the result or by withdrawDelegate(), so its owner must withdraw it
 * before destroying it.
 */
#include "game/native/VideoAdUtil.h"

#include "engine/platform/Log.h"
#include "game/native/AdColonyAgent.h"
#include "game/native/NativeInterface.h"
#include "game/native/VideoAdDelegate.h"

namespace {

constexpr const char* kClientOptions = "version:1.0,store:google";
constexpr const char* kAppId = TESSOLIN_ADCOLONY_APP_ID;
constexpr const char* kZoneId = TESSOLIN_ADCOLONY_ZONE_ID;

}  // namespace

VideoAdUtil* VideoAdUtil::_sharedVideoAdUtil = nullptr;

VideoAdUtil* VideoAdUtil::getInstance() {
    if (!_sharedVideoAdUtil) {
        _sharedVideoAdUtil = new VideoAdUtil();
        _sharedVideoAdUtil->init();
    }
    return _sharedVideoAdUtil;
}

bool VideoAdUtil::init() {
    // Reset before configure() receives this object as listener, so that a report arriving from
    // then on is not overwritten.
    _available = false;
    _agent = AdColonyAgent::getInstance();
    _agent->setDebugMode(true);
    _agent->configure(kClientOptions, kAppId, {kZoneId}, this);
    return true;
}

void VideoAdUtil::showAdVideo(VideoAdDelegate* delegate) {
    if (!_agent) return;
    _agent->showVideoAd(kZoneId);
    _delegate = delegate;
}

bool VideoAdUtil::confirmIsVideoAvalable() { return _available && NativeInterface::getReachability(); }

bool VideoAdUtil::withdrawDelegate(VideoAdDelegate* delegate) {
    // With nothing waiting _delegate is null too, so without the null test a null argument would
    // count as a withdrawal.
    if (!delegate || _delegate != delegate) return false;
    _delegate = nullptr;
    return true;
}

void VideoAdUtil::onAdColonyAdAvailabilityChange(bool success, const char* zoneID, const char* msg) {
    engine::logDebug("%s, success: %d, zoneID: %s, msg: %s", "onAdColonyAdAvailabilityChange", success ? 1 : 0, zoneID,
                     msg);
    _available = success;
}

void VideoAdUtil::onAdColonyAdStarted() { engine::logDebug("%s", "onAdColonyAdStarted"); }

void VideoAdUtil::onAdColonyAdAttemptFinished(bool adShown) {
    engine::logDebug("%s, adShown: %d", "onAdColonyAdAttemptFinished", adShown ? 1 : 0);
    // Forgotten before the call, so a delegate that asks again from its callback keeps its request.
    VideoAdDelegate* delegate = _delegate;
    _delegate = nullptr;
    if (!delegate) return;
    if (adShown) {
        delegate->showVideoAdCallbackDidFinishVideoSucceeded();
    } else {
        delegate->showVideoAdCallbackDidFinishVideoFailed();
    }
}
