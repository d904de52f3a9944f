#pragma once

#include <stdexcept>
#include <string>

// A stage or map file that cannot be used; the message names the file and, where there is
// one, the key: `stages/4.plist: key "best": missing`.
class StageFileError : public std::runtime_error {
public:
    StageFileError(const std::string& path, const std::string& problem) : std::runtime_error(path + ": " + problem) {}
    StageFileError(const std::string& path, const std::string& key, const std::string& problem)
        : std::runtime_error(path + ": key \"" + key + "\": " + problem) {}
};
