#pragma once
#include <iosfwd>
#include <string>
#include <string_view>

// The tessolin(6) manual page in roff, written from the same option table as --help so that
// the two never disagree.
class ManualPage {
public:
    // Where the package installs the program and its assets, as the FILES section names them.
    struct Paths {
        std::string program;
        std::string assets;
    };

    static void write(std::ostream& out, std::string_view version, std::string_view date, const Paths& paths);
};
