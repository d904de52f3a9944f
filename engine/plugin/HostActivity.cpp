#include "engine/plugin/HostActivity.h"

#include "engine/platform/Log.h"

namespace engine {

namespace {

std::unique_ptr<HostActivity>& installedHost() {
    static std::unique_ptr<HostActivity> host = std::make_unique<HostActivity>();
    return host;
}

}  // namespace

HostActivity* HostActivity::getInstance() {
    return installedHost().get();
}

void HostActivity::setInstance(std::unique_ptr<HostActivity> host) {
    installedHost() = host ? std::move(host) : std::make_unique<HostActivity>();
}

void HostActivity::launchTwitter(const std::string& text) {
    log("host: launchTwitter(%s)", text.c_str());
}

void HostActivity::showIconAd(int code) {
    log("host: showIconAd(%d)", code);
}

void HostActivity::showAdSplash(int code) {
    log("host: showAdSplash(%d)", code);
}

void HostActivity::showApplipromotion() {
    log("host: showApplipromotion()");
}

}  // namespace engine
