#pragma once
#include <string>

#include "engine/plugin/HostActivity.h"

// The host activity of the desktop window. Every request is logged as by the default host.
// What a phone would show in its own screens shows here as a note for two seconds at the
// bottom of the window, above everything and transparent to touches, then fades: the share
// text is copied to the clipboard, "More apps" and "Ranking" say what a phone would open,
// an alert shows its title and message.
class DesktopHost : public engine::HostActivity {
public:
    void launchTwitter(const std::string& text) override;
    void showApplipromotion() override;
    void showLeaderboard() override;
    void showAlert(const std::string& title, const std::string& message) override;

private:
    static void showNote(const std::string& text);
};
