/*
 * Checks how the device language is derived from the locale variables of the environment, and that
 * an override takes precedence over them. Each case sets or unsets all four variables and then
 * asks Device for the language. Both the environment and the override belong to the whole process,
 * so the fixture saves the variables first and restores them afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/Device.h"

using engine::Device;

namespace {

// Listed in order of precedence. `apply` pairs its values with these names by index, so both
// orders must agree.
const char* const kLocaleVariables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

struct Environment {
    const char* language;
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    const char* expected;
};

class DeviceLanguageTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : kLocaleVariables) {
            const char* value = std::getenv(name);
            // Copied into a string, because a later setenv may invalidate what getenv returned.
            // nullopt marks a variable that was unset, so that TearDown unsets it again.
            saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
    }

    void TearDown() override {
        Device::setLanguageOverride("");
        for (const auto& [name, value] : saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

    // A null field unsets its variable, so nothing from the previous case or the developer's own
    // locale leaks in.
    static void apply(const Environment& e) {
        const char* values[] = {e.language, e.lcAll, e.lcMessages, e.lang};
        for (int i = 0; i < 4; ++i) {
            if (values[i])
                setenv(kLocaleVariables[i], values[i], 1);
            else
                unsetenv(kLocaleVariables[i]);
        }
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

TEST_F(DeviceLanguageTest, TheFirstNonEmptyLocaleVariableDecides) {
    // Only the language part counts: "de_DE@euro" gives "de", and "ja:en" its first entry. "C" and
    // "POSIX" mean English and end the search, so LC_ALL=C hides a Japanese LANG.
    const Environment cases[] = {
        {nullptr, nullptr, nullptr, nullptr, "en"},
        {nullptr, nullptr, nullptr, "ja_JP.UTF-8", "ja"},
        {nullptr, nullptr, nullptr, "C", "en"},
        {nullptr, nullptr, nullptr, "C.UTF-8", "en"},
        {nullptr, nullptr, nullptr, "POSIX", "en"},
        {nullptr, nullptr, nullptr, "zh_CN.UTF-8", "zh"},
        {nullptr, nullptr, "ja_JP.UTF-8", "en_US.UTF-8", "ja"},
        {nullptr, "en_US.UTF-8", "ja_JP.UTF-8", "ja_JP.UTF-8", "en"},
        {"ja:en", "fr_FR.UTF-8", nullptr, "en_US.UTF-8", "ja"},
        {"fr_FR:ja", nullptr, nullptr, "ja_JP.UTF-8", "fr"},
        {"", "", "", "ja_JP.UTF-8", "ja"},
        {"", "C", nullptr, "ja_JP.UTF-8", "en"},
        {nullptr, nullptr, nullptr, "de_DE@euro", "de"},
    };
    for (const Environment& e : cases) {
        apply(e);
        EXPECT_EQ(Device::getLanguage(), e.expected)
            << "LANGUAGE=" << (e.language ? e.language : "(unset)") << " LC_ALL=" << (e.lcAll ? e.lcAll : "(unset)")
            << " LC_MESSAGES=" << (e.lcMessages ? e.lcMessages : "(unset)")
            << " LANG=" << (e.lang ? e.lang : "(unset)");
    }
}

TEST_F(DeviceLanguageTest, TheOverrideWinsUntilItIsRemoved) {
    // The last field is the expected result, which `apply` doesn't read.
    apply({nullptr, nullptr, nullptr, "en_US.UTF-8", nullptr});
    Device::setLanguageOverride("ja");
    EXPECT_EQ(Device::getLanguage(), "ja");
    EXPECT_TRUE(Device::isJapanese());
    Device::setLanguageOverride("");
    EXPECT_EQ(Device::getLanguage(), "en");
    EXPECT_FALSE(Device::isJapanese());
}

}  // namespace
