#pragma once
#include <iosfwd>
#include <string_view>

// The tessolin(6) manual page in roff, written from the same option table as --help so that
// the two never disagree.
class ManualPage {
public:
    static void write(std::ostream& out, std::string_view version, std::string_view date);
};
