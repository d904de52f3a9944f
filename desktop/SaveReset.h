#pragma once
#include <iosfwd>
#include <string>

// Starts a fresh game by moving the save database (with its write-ahead log) to a backup
// copy beside it. The next launch then finds no save and begins at stage 1 with five lives.
class SaveReset {
public:
    enum class Outcome { RESET, NOTHING_SAVED, DECLINED, FAILED };

    // Asks on `in` first when `ask` is set (standard input is a terminal); reports on `out`.
    static Outcome run(const std::string& saveDirectory, bool ask, std::istream& in, std::ostream& out);
    static std::string databasePath(const std::string& saveDirectory);
};
