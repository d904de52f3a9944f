#pragma once
#include <string>

#include "engine/plugin/HostActivity.h"

// The host activity of the desktop window. Every request is logged as by the default host;
// the share text is also copied to the clipboard, and a host note says so.
class DesktopHost : public engine::HostActivity {
public:
    void launchTwitter(const std::string& text) override;
};
