#pragma once

#include <plist/plist.h>

#include <string>

#include "game/rules/Stage.h"

// Stage files: an XML property list whose root dictionary has the one key "stage_<number>";
// its dictionary holds "size" (N), "1" .. "N*N" (colour codes, row by row from the top-left)
// and "best" (the par), all integers, and "line": an array of colour codes 1..5, the taps of
// one best way to clear the board. A file without "line" still reads (with an empty line).
class StageFile {
public:
    static constexpr const char* kLineKey = "line";

    // Throws StageFileError naming the file and key of the first problem found.
    static Stage read(const std::string& path);
    static std::string toXml(const Stage& stage);
    // Throws StageFileError when the file cannot be written.
    static void write(const std::string& path, const Stage& stage);

private:
    static plist_t toPlist(const Stage& stage);
};
