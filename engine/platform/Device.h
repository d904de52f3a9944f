#pragma once
#include <string>

namespace engine {

class Device {
public:
    // Two-letter language code of the device ("ja", "en", ...): the override when one is
    // set, else from the environment (LANGUAGE, LC_ALL, LC_MESSAGES, LANG, first non-empty),
    // "en" when nothing is set or the value is "C"/"POSIX".
    static std::string getLanguage();
    static void setLanguageOverride(const std::string& code);  // "" removes it
    static bool isJapanese() { return getLanguage() == "ja"; }
};

}  // namespace engine
