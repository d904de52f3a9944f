/*
 * Holds the one host that takes the game's requests and supplies a default whose methods only log.
 */
#include "engine/plugin/HostActivity.h"

#include "engine/platform/Log.h"

namespace engine {

namespace {

// Starts with the logging default, and setInstance puts a new default in place of null, so
// getInstance has a host to return from the first call.
std::unique_ptr<HostActivity>& installedHost() {
    static std::unique_ptr<HostActivity> host = std::make_unique<HostActivity>();
    return host;
}

}  // namespace

HostActivity* HostActivity::getInstance() { return installedHost().get(); }

void HostActivity::setInstance(std::unique_ptr<HostActivity> host) {
    // The assignment destroys the previous host, so a pointer kept from an earlier getInstance
    // must not be used afterwards.
    installedHost() = host ? std::move(host) : std::make_unique<HostActivity>();
}

void HostActivity::launchTwitter(const std::string& text) { logDebug("host: launchTwitter(%s)", text.c_str()); }

void HostActivity::showIconAd(int code) { logDebug("host: showIconAd(%d)", code); }

void HostActivity::showAdSplash(int code) { logDebug("host: showAdSplash(%d)", code); }

void HostActivity::showApplipromotion() { logDebug("host: showApplipromotion()"); }

void HostActivity::showLeaderboard() { logDebug("host: showLeaderboard()"); }

void HostActivity::showAlert(const std::string& title, const std::string& message) {
    logDebug("host: showAlert(%s, %s)", title.c_str(), message.c_str());
}

void HostActivity::tellProgressKeptAside() { log("host: progress is kept aside until the save takes it"); }

}  // namespace engine
