#pragma once
#include <string>

// A fresh directory under the system's temporary folder, removed with its contents when
// this object goes away. The headless runner keeps its save data there unless told otherwise.
class TemporaryDirectory {
public:
    TemporaryDirectory();
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    // "" when it could not be made.
    const std::string& path() const { return _path; }

private:
    std::string _path;
};
