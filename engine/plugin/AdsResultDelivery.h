#pragma once
#include <functional>
#include <string>

namespace engine {

// The native callbacks of the ads plug-ins' Java wrappers, as the game registers them. The
// JNI entry points call them after converting their Java strings; the desktop stand-ins and
// the headless runner call them in the same way. Call on the engine's main thread.
using AdsResultReceiver =
    std::function<void(const std::string& className, int code, const std::string& zoneID, const std::string& msg)>;
using PlayerPointsReceiver = std::function<void(const std::string& className, const std::string& text, bool success,
                                                const std::string& name, int amount)>;

void setAdsResultReceiver(AdsResultReceiver receiver);
void setPlayerPointsReceiver(PlayerPointsReceiver receiver);

// Hands a report to the registered receiver; with none registered only a log line is written.
void deliverAdsResult(const std::string& className, int code, const std::string& zoneID, const std::string& msg);
void deliverPlayerPoints(const std::string& className, const std::string& text, bool success, const std::string& name,
                         int amount);

}  // namespace engine
