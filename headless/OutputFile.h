#pragma once
#include <string>

namespace engine {

// Where a script's `dump FILE` and `shot FILE` may write: a regular file, or a name that does
// not exist yet. Anything else (a named pipe, which would wait for a reader, a device, a folder)
// is refused before it is opened.
class OutputFile {
public:
    // "" when path may be written, else why not.
    static std::string refusal(const std::string& path);
};

}  // namespace engine
