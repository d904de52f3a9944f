/*
 * Makes one temporary folder on the first call of instance(), points the engine's resources at it
 * and removes it at normal exit. write() puts an input there, replacing an earlier one of the same
 * name.
 */
#include "FuzzFiles.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"

FuzzFiles& FuzzFiles::instance() {
    static FuzzFiles files;
    return files;
}

FuzzFiles::FuzzFiles() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base ? base : "/tmp") + "/tessolin-fuzz-XXXXXX";
    // mkdtemp fills in the X's in place, so pattern then holds the real path.
    if (!mkdtemp(pattern.data())) std::abort();
    _folder = pattern;
    engine::FileUtils::getInstance()->setResourceRoot(_folder);
    engine::Log::setConsole(false);
}

FuzzFiles::~FuzzFiles() {
    std::error_code ignored;
    std::filesystem::remove_all(_folder, ignored);
}

std::string FuzzFiles::write(const std::string& name, const uint8_t* data, size_t size) const {
    const std::string path = _folder + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    if (!out) std::abort();
    return path;
}
