/*
 * Stores the window's place and size as one line of text and fits them to a display. load and save
 * share the same order of four numbers. load checks only the size, so a place far off screen gets
 * through it and is corrected by fittedInto.
 */
#include "desktop/WindowGeometry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/platform/Log.h"

std::string WindowGeometry::pathIn(const std::string& saveDirectory) { return saveDirectory + "/window.txt"; }

namespace {

// The text of a regular file of at most `limit` bytes; nullopt, with a log line, for anything
// else. Opened without waiting, so that a pipe in its place cannot block the launch.
std::optional<std::string> readSmallRegularFile(const std::string& path, size_t limit) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        engine::log("tessolin: cannot read %s: %s; using the default", path.c_str(), std::strerror(errno));
        return std::nullopt;
    }
    struct stat status {};
    std::string text;
    // The checks ask the open descriptor, not the path, so they hold for the very file that is
    // read.
    const bool regular = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    if (regular && static_cast<uintmax_t>(status.st_size) <= limit) {
        // Room for one byte more than the limit shows a file that grew after the check: with a
        // limit of 4096, reading 4097 bytes is refused below.
        text.resize(limit + 1);
        const ssize_t count = ::read(fd, text.data(), text.size());
        // A failed read leaves an empty text, which load then refuses for want of four numbers.
        text.resize(count > 0 ? static_cast<size_t>(count) : 0);
    }
    ::close(fd);
    if (!regular || text.size() > limit) {
        engine::log("tessolin: %s is not a small regular file; using the default", path.c_str());
        return std::nullopt;
    }
    return text;
}

}  // namespace

std::optional<WindowGeometry> WindowGeometry::load(const std::string& path) {
    std::error_code error;
    // exists follows links, so a link to nothing would look like a first launch; the second test
    // sends it on to be opened, and the failure is logged.
    if (!std::filesystem::exists(path, error) && !std::filesystem::is_symlink(path, error)) return std::nullopt;
    auto text = readSmallRegularFile(path, MAX_FILE_BYTES);
    if (!text) return std::nullopt;
    std::istringstream fields(text->substr(0, text->find('\n')));
    WindowGeometry geometry;
    std::string rest;
    bool read = static_cast<bool>(fields >> geometry.x >> geometry.y >> geometry.width >> geometry.height);
    bool sized = geometry.width >= MIN_SIDE && geometry.height >= MIN_SIDE && geometry.width <= MAX_SIDE &&
                 geometry.height <= MAX_SIDE;
    // A fifth word on the line is refused too, as in "10 20 800 600 7".
    if (!read || !sized || (fields >> rest)) {
        engine::log("tessolin: %s does not hold a window size (\"x y width height\"); using the default", path.c_str());
        return std::nullopt;
    }
    return geometry;
}

WindowGeometry WindowGeometry::fittedInto(const WindowGeometry& usable) const {
    // In 64 bits: a place near the ends of an int plus a size would overflow.
    auto fitSide = [](int side, int room) {
        // The inner max keeps the upper bound from falling below the lower one, which clamp
        // requires: a room of 80 gives a side of 100.
        return std::clamp(side, MIN_SIDE, std::max(MIN_SIDE, std::min(room, MAX_SIDE)));
    };
    auto fitPlace = [](int place, int side, int start, int room) {
        // The last place at which the side still ends inside: start 0, room 1920 and side 800 give
        // 1120, so a place of 1500 becomes 1120. A side larger than the room is put at start.
        const long long last = static_cast<long long>(start) + room - side;
        return static_cast<int>(std::clamp<long long>(place, start, std::max<long long>(start, last)));
    };
    WindowGeometry fitted;
    fitted.width = fitSide(width, usable.width);
    fitted.height = fitSide(height, usable.height);
    fitted.x = fitPlace(x, fitted.width, usable.x, usable.width);
    fitted.y = fitPlace(y, fitted.height, usable.y, usable.height);
    return fitted;
}

bool WindowGeometry::save(const std::string& path) const {
    // Written whole to a side file first, so a crash never leaves half a line.
    const std::string partial = path + ".partial";
    {
        std::ofstream file(partial, std::ios::trunc);
        file << x << ' ' << y << ' ' << width << ' ' << height << '\n';
        // Flushing brings a write error out here, before the rename can replace a good file with a
        // bad one.
        if (!file.flush()) {
            engine::log("tessolin: cannot write %s", partial.c_str());
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(partial, path, error);
    if (error) {
        engine::log("tessolin: cannot write %s: %s", path.c_str(), error.message().c_str());
        return false;
    }
    return true;
}

WindowGeometry WindowGeometry::smallestReadable(double frameWidth, double frameHeight, double designWidth) {
    const double width = std::ceil(designWidth * MIN_UNITS_PER_POINT);
    // For a designWidth of 400 the width is 300; a 1080 by 1920 frame then gives 533.3, rounded up
    // to 534. Without a frame width the window is square.
    const double height = frameWidth > 0 ? std::ceil(width * frameHeight / frameWidth) : width;
    return WindowGeometry{0, 0, static_cast<int>(width), static_cast<int>(height)};
}
