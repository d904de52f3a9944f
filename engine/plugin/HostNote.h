#pragma once
#include <string>

namespace engine {

// A short note from the host (such as "Copied to the clipboard: ..."): it shows for two seconds
// at the bottom of the window, above everything and transparent to touches; a new note replaces
// one still showing.
class HostNote {
public:
    HostNote() = delete;

    static void show(const std::string& text);
};

}  // namespace engine
