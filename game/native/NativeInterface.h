#pragma once

// The game's gateway to the host activity: sharing, icon and splash ads, the promotion of
// more apps. Some operations reach the host's Java methods, some answer for the platform,
// the rest do nothing.
class NativeInterface {
public:
    NativeInterface() = delete;

    static void launchTwitter(const char* text);
    static void attachIconAd();
    static bool getReachability();
    static bool getNeedToDisplayAd();
    static void showAlert(const char* title, const char* message);
    static void showIconAd(int code);
    static void showAdSplash(int code);
    static void showAppliPromotion();
    static void leaderBoard();
};

// Call the host activity's static Java methods; without a Java VM the request goes to the
// engine's desktop host. Failures are written to the Android log (tag "NativeInterface").
extern "C" {
void launchTwitterJNI(const char* text);
void showIconAdJNI(int code);
void showAdSplashJNI(int code);
void showApplipromotionJNI();
}
