/*
 * Routes ads results and player points to one registered receiver of each kind, running it before
 * the deliver call returns; setting a receiver replaces the previous one.
 */
#include "engine/plugin/AdsResultDelivery.h"

#include "engine/platform/Log.h"

namespace engine {

namespace {

// Built on first use, so a receiver can be registered even while other files' statics are being
// initialised.
AdsResultReceiver& adsResultReceiver() {
    static AdsResultReceiver receiver;
    return receiver;
}

PlayerPointsReceiver& playerPointsReceiver() {
    static PlayerPointsReceiver receiver;
    return receiver;
}

}  // namespace

void setAdsResultReceiver(AdsResultReceiver receiver) { adsResultReceiver() = std::move(receiver); }

void setPlayerPointsReceiver(PlayerPointsReceiver receiver) { playerPointsReceiver() = std::move(receiver); }

void deliverAdsResult(const std::string& className, int code, const std::string& zoneID, const std::string& msg) {
    // Calling an empty std::function would throw std::bad_function_call, so the check comes first.
    if (!adsResultReceiver()) {
        log("ads result %d for %s: no receiver registered", code, className.c_str());
        return;
    }
    adsResultReceiver()(className, code, zoneID, msg);
}

void deliverPlayerPoints(const std::string& className, const std::string& text, bool success, const std::string& name,
                         int amount) {
    if (!playerPointsReceiver()) {
        log("player points for %s: no receiver registered", className.c_str());
        return;
    }
    playerPointsReceiver()(className, text, success, name, amount);
}

}  // namespace engine
