/*
 * Writes a manual page as roff text to a stream, section by section in a fixed order. Text that
 * comes from elsewhere, such as option names, help texts and paths, passes through one escaping
 * helper, while the literal strings already carry their roff escapes. Options and keys are read
 * from the command line's own tables, so a new option appears without a change here; the sections
 * on files, environment and exit status are prose to be kept in step by hand.
 */
#include "desktop/ManualPage.h"

#include <ostream>
#include <string>

#include "desktop/CommandLine.h"
#include "engine/platform/UserDefault.h"

namespace {

// Text as roff shows it literally: backslashes and minus signs escaped, and no line that
// starts with a control character.
std::string roff(std::string_view text) {
    // Turns "--save" into "\-\-save"; text that is already escaped must not come through here, or
    // its backslashes would print.
    std::string escaped;
    for (char c : text) {
        if (c == '\\')
            escaped += "\\e";
        else if (c == '-')
            escaped += "\\-";
        else
            escaped += c;
    }
    // Added after the loop, since the loop would turn this backslash into "\e". The "\&" prints
    // nothing but keeps a leading dot or quote from being read as a request: ".x" becomes "\&.x".
    if (!escaped.empty() && (escaped[0] == '.' || escaped[0] == '\'')) escaped.insert(0, "\\&");
    return escaped;
}

void writeOptions(std::ostream& out) {
    out << ".SH OPTIONS\n";
    for (const CommandLine::OptionHelp& option : CommandLine::optionHelp()) {
        out << ".TP\n\\fB" << roff(option.name) << "\\fR";
        if (!option.argument.empty()) out << " \\fI" << roff(option.argument) << "\\fR";
        // The full stop is added here, so the option texts are expected to come without one.
        out << "\n" << roff(option.text) << ".\n";
    }
}

void writeFiles(std::ostream& out, const ManualPage::Paths& paths) {
    // Escaped once for both uses below, so it must not go through roff() again. The backup pattern
    // after it mirrors the name that SaveReset builds, and has to change with it.
    const std::string database = roff(engine::UserDefault::kFileName);
    out << ".SH FILES\n"
           ".TP\n\\fI"
        << roff(paths.program)
        << "\\fR\n"
           "The program.\n"
           ".TP\n\\fI"
        << roff(paths.assets)
        << "\\fR\n"
           "The pictures, sounds and stages, found from where the program lies (an install under "
           "another prefix keeps them in its \\fIshare/tessolin/assets\\fR beside its \\fIbin\\fR).\n"
           ".TP\n\\fI$XDG_DATA_HOME/tessolin/"
        << database
        << "\\fR\n"
           "The saved game, kept after every change (\\fI~/.local/share/tessolin/\\fR when "
           "\\fBXDG_DATA_HOME\\fR is not set, or the folder given with \\fB\\-\\-save\\fR). "
           "\\fB\\-\\-reset\\fR moves it to \\fI"
        << database
        << ".backup\\-DATE\\-TIME\\fR beside it.\n"
           ".TP\n\\fI$XDG_DATA_HOME/tessolin/window.txt\\fR\n"
           "The window's size and place, restored at the next launch.\n";
}

void writeEnvironment(std::ostream& out) {
    out << ".SH ENVIRONMENT\n"
           ".TP\n\\fBXDG_DATA_HOME\\fR, \\fBHOME\\fR\n"
           "Where the saved game and the window's place are kept (see \\fBFILES\\fR).\n"
           ".TP\n\\fBLANGUAGE\\fR, \\fBLC_ALL\\fR, \\fBLC_MESSAGES\\fR, \\fBLANG\\fR\n"
           "The first one set chooses the texts: Japanese for \\fBja\\fR when an installed font draws "
           "Japanese (\\fBfonts\\-noto\\-cjk\\fR), English otherwise (\\fB\\-\\-lang\\fR overrides "
           "it).\n"
           ".TP\n\\fBDISPLAY\\fR, \\fBWAYLAND_DISPLAY\\fR\n"
           "The display the window opens on.\n";
}

// These codes are a promise to scripts: DesktopWindow::run returns 1 when the window or the
// application fails to start and 0 once its loop ends.
void writeExitStatus(std::ostream& out) {
    out << ".SH EXIT STATUS\n"
           ".TP\n\\fB0\\fR\nThe game was closed, or a script ended with \\fBquit\\fR.\n"
           ".TP\n\\fB1\\fR\nThe game could not start, or \\fB\\-\\-reset\\fR was declined or failed.\n"
           ".TP\n\\fB2\\fR\nA bad option, or a bad line in a \\fB\\-\\-script\\fR.\n";
}

}  // namespace

void ManualPage::write(std::ostream& out, std::string_view version, std::string_view date, const Paths& paths) {
    // The date and version go unescaped between double quotes, so neither may hold a quote or a
    // backslash.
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
    writeFiles(out, paths);
    writeEnvironment(out);
    writeExitStatus(out);
    out << ".SH SEE ALSO\n"
           "\\fI/usr/share/doc/tessolin/copyright\\fR (the licence) and "
           "\\fI/usr/share/doc/tessolin/changelog.gz\\fR (the changes of each version).\n";
}
