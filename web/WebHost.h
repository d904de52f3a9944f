#pragma once
#include <string>

#include "engine/plugin/NoteHost.h"

// The host activity of the page: the share text goes to the browser's share sheet (Web Share
// API) where there is one, else to the clipboard, and a note says so as on the desktop. The
// ranking and the maker's other apps are the app's own screens, and the notes say so. The
// page's storage troubles are told with the same notes. Its notes also go to the page's status
// line, for screen readers.
class WebHost : public engine::NoteHost {
public:
    void launchTwitter(const std::string& text) override;
    void showApplipromotion() override;
    void showLeaderboard() override;
    // Called by the page once the clipboard took the text or refused it.
    static void clipboardWritten(bool written, const std::string& text);
    // The browser has no storage for the page: progress lasts for this visit.
    static void tellVisitOnly();
    // The browser refused to store the progress (a full quota, say): it lasts while the page is open.
    static void tellNotStored();

private:
    // A note of this host's: shown on the canvas and put in the page's status line.
    static void tell(const std::string& text);
};
