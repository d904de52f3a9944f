/*
 * Judges a path by one stat call, which follows links, so a link counts as what it leads to.
 */
#include "headless/OutputFile.h"

#include <sys/stat.h>

#include <cerrno>

namespace engine {

std::string OutputFile::refusal(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return errno == ENOENT ? "" : "cannot write " + path;
    return S_ISREG(status.st_mode) ? "" : "cannot write " + path + ": not a regular file";
}

}  // namespace engine
