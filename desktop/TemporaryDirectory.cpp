/*
 * Makes a uniquely named directory on construction and deletes its whole tree on destruction; an
 * empty _path, left by a failed creation, means there is nothing to delete.
 */
#include "desktop/TemporaryDirectory.h"

#include <stdlib.h>

#include <filesystem>
#include <system_error>

#include "engine/platform/Log.h"

TemporaryDirectory::TemporaryDirectory() {
    std::error_code error;
    std::string pattern = (std::filesystem::temp_directory_path(error) / "tessolin-XXXXXX").string();
    if (mkdtemp(pattern.data()))
        _path = pattern;
    else
        engine::log("tessolin: cannot make a temporary directory %s", pattern.c_str());
}

TemporaryDirectory::~TemporaryDirectory() {
    std::error_code error;
    if (!_path.empty()) std::filesystem::remove_all(_path, error);
}
