#pragma once
#include <string>

#include "engine/plugin/HostActivity.h"

namespace engine {

// The host of a front end that has no host activity (the desktop window, the browser page).
// Every request is logged as by the default host. What a phone would show in its own screens
// shows here as a note for two seconds at the bottom of the window, above everything and
// transparent to touches, then fades: "More apps" and "Ranking" say what a phone would open,
// an alert shows its title and message. Front ends share the text their own way and say so
// with showCopied.
class NoteHost : public HostActivity {
public:
    void showApplipromotion() override;
    void showLeaderboard() override;
    void showAlert(const std::string& title, const std::string& message) override;
    void tellProgressKeptAside() override;

protected:
    // The note that the text is on the clipboard.
    static void showCopied(const std::string& text);
    // Its words.
    static std::string copiedNote(const std::string& text);
    static void showNote(const std::string& text);
    // The text in the language the game shows.
    static std::string inLanguage(const char* japanese, const char* english);
};

}  // namespace engine
