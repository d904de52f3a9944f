#include "engine/platform/Device.h"

#include <cstdlib>

namespace engine {

namespace {

std::string& languageOverride() {
    static std::string code;
    return code;
}

// The first non-empty of the locale variables, in glibc's order of precedence.
std::string localeFromEnvironment() {
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return value;
    }
    return "";
}

// "ja_JP.UTF-8" -> "ja"; LANGUAGE may list several entries ("ja:en"), the first counts.
std::string languageOf(const std::string& locale) {
    std::string entry = locale.substr(0, locale.find(':'));
    std::string name = entry.substr(0, entry.find_first_of(".@"));
    if (name.size() < 2 || name == "POSIX") return "en";
    return name.substr(0, 2);
}

}  // namespace

std::string Device::getLanguage() {
    if (!languageOverride().empty()) return languageOverride();
    return languageOf(localeFromEnvironment());
}

void Device::setLanguageOverride(const std::string& code) { languageOverride() = code; }

}  // namespace engine
