#pragma once
#include <memory>
#include <string>

namespace engine {

// The host's services when no Java VM is there to reach the host activity (desktop, headless
// runner). The default writes one log line per request; a front end may install its own.
class HostActivity {
public:
    virtual ~HostActivity() = default;

    static HostActivity* getInstance();
    // Replaces the host; null restores the logging default.
    static void setInstance(std::unique_ptr<HostActivity> host);

    virtual void launchTwitter(const std::string& text);
    virtual void showIconAd(int code);
    virtual void showAdSplash(int code);
    virtual void showApplipromotion();
    virtual void showLeaderboard();
    virtual void showAlert(const std::string& title, const std::string& message);
    // The save cannot take the progress now (another program holds it, the disk is full); it is
    // kept aside and saved as soon as the save takes it.
    virtual void tellProgressKeptAside();
};

}  // namespace engine
