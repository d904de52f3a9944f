// The option table that --help and the manual page are written from, against the parser that
// reads the options.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/CommandLine.h"
#include "desktop/ManualPage.h"

namespace {

// A value the parser takes, for each kind of argument the table names (a folder of the game's
// files serves both --save and --assets).
const std::map<std::string, std::string> SAMPLE_VALUES = {
    {"DIR", TESSOLIN_SOURCE_DIR "/assets"}, {"ja|en", "ja"}, {"WxH", "640x960"}, {"FILE|-", "-"}, {"T", "1700000000"}};

// Builds an argument list as main would get it, with the program name first. argv points into
// words, which outlives the call; the parser's messages are dropped, so a caller sees only whether
// there was a result.
std::optional<CommandLine> parse(const std::vector<std::string>& words) {
    std::vector<const char*> argv = {"tessolin"};
    for (const std::string& word : words) argv.push_back(word.c_str());
    std::ostringstream errors;
    return CommandLine::parse(static_cast<int>(argv.size()), argv.data(), errors);
}

TEST(CommandLineHelp, EveryListedOptionIsOneTheParserTakesWithItsArgument) {
    for (const CommandLine::OptionHelp& option : CommandLine::optionHelp()) {
        std::vector<std::string> words = {"--headless", std::string(option.name)};
        if (!option.argument.empty()) {
            // A new kind of argument in the table fails here by name, before the at below could
            // throw.
            ASSERT_TRUE(SAMPLE_VALUES.count(std::string(option.argument))) << option.argument;
            // The option stands last, so the parser has no word to take as its value.
            EXPECT_FALSE(parse(words)) << option.name << " is accepted without its " << option.argument;
            words.push_back(SAMPLE_VALUES.at(std::string(option.argument)));
        }
        EXPECT_TRUE(parse(words)) << option.name;
    }
}

TEST(CommandLineHelp, HelpListsEveryOptionWithinEightyColumns) {
    std::ostringstream help;
    CommandLine::printUsage(help, "/home/player/.local/share/tessolin");
    std::istringstream lines(help.str());
    std::string line;
    std::string listed;
    while (std::getline(lines, line)) {
        EXPECT_LE(line.size(), 80u) << line;
        // Takes the name out of an option line: in "  --help  text" the next space from position 2
        // is at 8, so 6 characters are taken. With no space the length is still huge, and substr
        // stops at the end of the line.
        if (line.rfind("  --", 0) == 0) listed += line.substr(2, line.find(' ', 2) - 2) + " ";
    }
    std::string expected;
    for (const CommandLine::OptionHelp& option : CommandLine::optionHelp()) expected += std::string(option.name) + " ";
    // Comparing the joined names also catches a wrong order, a repeat or an option missing from
    // the table.
    EXPECT_EQ(listed, expected);
    EXPECT_NE(help.str().find("/home/player/.local/share/tessolin/UserDefault.sqlite"), std::string::npos);
}

TEST(ManualPage, EveryOptionIsAnEscapedEntryAndNoLineStartsWithAStrayControl) {
    std::ostringstream page;
    ManualPage::write(page, "1.2.3", "2026-12-23", {"/usr/games/tessolin", "/usr/share/tessolin/assets"});
    const std::string text = page.str();
    // Searching backwards from position 0 can only match there, so this asks whether the page
    // starts with the title.
    EXPECT_EQ(text.rfind(".TH TESSOLIN 6 \"2026-12-23\" \"Tessolin 1.2.3\"", 0), 0u);
    // FILES names the installed paths themselves.
    EXPECT_NE(text.find(".TP\n\\fI/usr/games/tessolin\\fR\n"), std::string::npos);
    EXPECT_NE(text.find(".TP\n\\fI/usr/share/tessolin/assets\\fR\n"), std::string::npos);
    EXPECT_EQ(text.find("PREFIX"), std::string::npos);
    for (const char* section : {".SH FILES\n", ".SH ENVIRONMENT\n", ".SH EXIT STATUS\n", ".SH SEE ALSO\n"})
        EXPECT_NE(text.find(section), std::string::npos) << section;
    for (const CommandLine::OptionHelp& option : CommandLine::optionHelp()) {
        std::string escaped = "\\fB";
        // A minus sign is written \- in roff, so --help is looked for as \fB\-\-help.
        for (char c : option.name) escaped += c == '-' ? std::string("\\-") : std::string(1, c);
        EXPECT_NE(text.find(".TP\n" + escaped), std::string::npos) << option.name;
    }
    std::istringstream lines(text);
    std::string line;
    const std::vector<std::string> requests = {".TH", ".SH", ".TP", ".PP", ".B "};
    while (std::getline(lines, line)) {
        // roff reads a line starting with a point or an apostrophe as a request, so ordinary text
        // starting that way would not be printed as text.
        if (line.empty() || (line[0] != '.' && line[0] != '\'')) continue;
        bool known = false;
        for (const std::string& request : requests) known = known || line.rfind(request, 0) == 0;
        EXPECT_TRUE(known) << line;
    }
}

}  // namespace
