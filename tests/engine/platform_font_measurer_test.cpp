/*
 * Measures text with real fonts and checks relations between the sizes rather than exact numbers,
 * which depend on the installed font files. The fixture sets the Director's content scale to 2 and
 * puts it back to 1, since that scale is shared by the whole process. Further tests check which
 * font file is chosen for a text and that a truncated font is refused when opened.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/platform/FontFiles.h"
#include "engine/platform/Log.h"
#include "engine/runtime/Director.h"
#include "engine/sdl/FontFaces.h"
#include "engine/sdl/SystemFontMeasurer.h"

using engine::Size;
using engine::SystemFontMeasurer;

namespace {

class FontMeasurerTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Director::getInstance()->setContentScaleFactor(2); }
    void TearDown() override { engine::Director::getInstance()->setContentScaleFactor(1); }

    SystemFontMeasurer measurer;
};

// The height bounds are wide on purpose: they catch a wrong unit or scale at size 20 without tying
// the test to one font's metrics.
TEST_F(FontMeasurerTest, LongerTextIsWiderAndEveryLineHasHeight) {
    Size shortText = measurer.measure("Stage 1", "Arial", 20);
    Size longText = measurer.measure("Stage 100", "Arial", 20);
    EXPECT_GT(shortText.width, 0);
    EXPECT_GT(longText.width, shortText.width);
    EXPECT_GT(shortText.height, 15);
    EXPECT_LT(shortText.height, 40);
    EXPECT_FLOAT_EQ(longText.height, shortText.height);

    // The block is as wide as its widest line, here the second, and as high as both lines
    // together.
    Size twoLines = measurer.measure("ab\nStage 100", "Arial", 20);
    EXPECT_FLOAT_EQ(twoLines.width, longText.width);
    EXPECT_FLOAT_EQ(twoLines.height, 2 * longText.height);
}

TEST_F(FontMeasurerTest, SizesAreInPointsWhateverTheContentScale) {
    Size atTwo = measurer.measure("5 turns", "Arial", 24);
    // The same measurer goes on to measure at the other scale, so a result that depended on the
    // scale at the first call would show up here.
    engine::Director::getInstance()->setContentScaleFactor(1);
    Size atOne = measurer.measure("5 turns", "Arial", 24);
    EXPECT_NEAR(atTwo.width, atOne.width, 1.0f);
    EXPECT_NEAR(atTwo.height, atOne.height, 1.0f);

    // Doubling the font size should double the width; the tolerance doubles along with it.
    Size doubleSize = measurer.measure("5 turns", "Arial", 48);
    EXPECT_NEAR(doubleSize.width, 2 * atOne.width, 2.0f);
}

TEST_F(FontMeasurerTest, JapaneseTextUsesTheCjkFont) {
    struct Case {
        const char* text;
        const char* fileContains;
    };
    const Case cases[] = {
        {"Life -1!", "LiberationSans"},
        {"caf\xC3\xA9", "LiberationSans"},                        // Latin-1 stays in the Latin font
        {"\xE3\x83\xA9\xE3\x82\xA4\xE3\x83\x95", "NotoSansCJK"},  // ライフ
        {"Stage \xE3\x82\xB9", "NotoSansCJK"},
    };
    // Only part of the path is compared, because the folder and the full file name vary between
    // installations.
    for (const Case& c : cases)
        EXPECT_NE(SystemFontMeasurer::fontFileFor(c.text, "Arial").find(c.fileContains), std::string::npos) << c.text;

    Size japanese = measurer.measure("\xE3\x83\xA9\xE3\x82\xA4\xE3\x83\x95", "Arial", 20);
    EXPECT_GT(japanese.width, 40);  // three full-width characters
    EXPECT_GT(japanese.height, 0);
}

}  // namespace

// A font file cut off part way (an interrupted copy or download) still opens, its tables being
// read lazily, and then draws blank labels: it is refused when opened, with a line naming it.
TEST(FontFacesTest, ACutOffFontFileIsRefusedWithALogLine) {
    const std::string font = engine::FontFiles::find("Arial");
    ASSERT_FALSE(font.empty());
    std::ifstream in(font, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The process id keeps test runs going on at the same time from sharing one file.
    const std::string cut =
        std::filesystem::temp_directory_path() / ("cut_font_" + std::to_string(::getpid()) + ".ttf");
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    std::vector<std::string> lines;
    // The sink refers to a local vector, so it has to be cleared before this function returns.
    engine::Log::setSink([&lines](const std::string& line) { lines.push_back(line); });
    EXPECT_EQ(engine::FontFaces::shared().at(cut, 16), nullptr);
    engine::Log::setSink(nullptr);
    std::filesystem::remove(cut);
    // Fatal on failure, since the next line reads the first element.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(cut), std::string::npos) << lines[0];
}
