#pragma once
#include <string>

namespace engine {

// Finds the font file of a font family. On the desktop fontconfig resolves the family ("Arial"
// gives Liberation Sans); in the browser the fonts come with the assets, in the "fonts" folder.
class FontFiles {
public:
    FontFiles() = delete;

    // The file of the font family, "" when none is found.
    static std::string find(const std::string& family);
};

}  // namespace engine
