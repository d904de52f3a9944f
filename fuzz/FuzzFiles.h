#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// A private folder for the inputs of one fuzzing process, set as the asset root, with the
// engine's log silenced (every bad input is logged, millions of times). Removed at exit.
class FuzzFiles {
public:
    static FuzzFiles& instance();

    // Writes the input as the named file in the folder; returns its full path.
    std::string write(const std::string& name, const uint8_t* data, size_t size) const;
    const std::string& folder() const { return _folder; }

private:
    FuzzFiles();
    ~FuzzFiles();
    std::string _folder;
};
