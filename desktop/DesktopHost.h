#pragma once
#include <string>

#include "engine/plugin/NoteHost.h"

// The host activity of the desktop window: the share text is copied to the clipboard, and a
// note says so.
class DesktopHost : public engine::NoteHost {
public:
    void launchTwitter(const std::string& text) override;
};
