#include "desktop/ManualPage.h"

#include <ostream>
#include <string>

#include "desktop/CommandLine.h"
#include "engine/platform/UserDefault.h"

namespace {

// Text as roff shows it literally: backslashes and minus signs escaped, and no line that
// starts with a control character.
std::string roff(std::string_view text) {
    std::string escaped;
    for (char c : text) {
        if (c == '\\')
            escaped += "\\e";
        else if (c == '-')
            escaped += "\\-";
        else
            escaped += c;
    }
    if (!escaped.empty() && (escaped[0] == '.' || escaped[0] == '\'')) escaped.insert(0, "\\&");
    return escaped;
}

void writeOptions(std::ostream& out) {
    out << ".SH OPTIONS\n";
    for (const CommandLine::OptionHelp& option : CommandLine::optionHelp()) {
        out << ".TP\n\\fB" << roff(option.name) << "\\fR";
        if (!option.argument.empty()) out << " \\fI" << roff(option.argument) << "\\fR";
        out << "\n" << roff(option.text) << ".\n";
    }
}

void writeFiles(std::ostream& out) {
    const std::string database = roff(engine::UserDefault::kFileName);
    out << ".SH FILES\n"
           ".TP\n\\fI$XDG_DATA_HOME/tessolin/"
        << database
        << "\\fR\n"
           "The saved game, kept after every change (\\fI~/.local/share/tessolin/\\fR when "
           "\\fBXDG_DATA_HOME\\fR is not set, or the folder given with \\fB\\-\\-save\\fR). "
           "\\fB\\-\\-reset\\fR moves it to \\fI"
        << database
        << ".backup\\-DATE\\-TIME\\fR beside it.\n"
           ".TP\n\\fI$XDG_DATA_HOME/tessolin/window.txt\\fR\n"
           "The window's size and place, restored at the next launch.\n"
           ".TP\n\\fIPREFIX/share/tessolin/assets\\fR\n"
           "The pictures, sounds and stages, found from where the program lies "
           "(\\fIPREFIX/bin/tessolin\\fR).\n";
}

}  // namespace

void ManualPage::write(std::ostream& out, std::string_view version, std::string_view date) {
    out << ".TH TESSOLIN 6 \"" << date << "\" \"Tessolin " << version << "\" \"Games\"\n"
        << ".SH NAME\n"
           "tessolin \\- a colour\\-flood puzzle of 100 stages\n"
           ".SH SYNOPSIS\n"
           ".B tessolin\n"
           "[\\fIOPTION\\fR]...\n"
           ".SH DESCRIPTION\n"
           "Each stage is a square board of coloured blocks. The region starts at the starred "
           "top\\-left block; each tap on one of five colour buttons is one turn, in which the region "
           "takes that colour and the blocks of it that touch the region join it. Clear the board in "
           "as few turns as the stage's par for three stars. Lives are spent on failures and come "
           "back one every ten minutes.\n"
           ".PP\n"
           "Without a display, \\fB\\-\\-headless\\fR runs the game with a virtual clock and no "
           "window, for scripts and tests.\n";
    writeOptions(out);
    out << ".SH KEYS\n" << roff(CommandLine::keysHelp()) << "\n";
    writeFiles(out);
}
