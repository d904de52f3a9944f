#pragma once
#include <string>

#include "engine/plugin/HostActivity.h"

// The host activity of the page. Every request is logged as by the default host; the share
// text goes to the browser's share sheet (Web Share API) where there is one, else to the
// clipboard, and a host note says so as on the desktop.
class WebHost : public engine::HostActivity {
public:
    void launchTwitter(const std::string& text) override;
};
