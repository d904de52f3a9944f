#pragma once
#include <string>

#include "engine/plugin/NoteHost.h"

// The host activity of the page: the share text goes to the browser's share sheet (Web Share
// API) where there is one, else to the clipboard, and a note says so as on the desktop.
class WebHost : public engine::NoteHost {
public:
    void launchTwitter(const std::string& text) override;
    // Called by the page once the clipboard took the text or refused it.
    static void clipboardWritten(bool written, const std::string& text);
};
