#include "desktop/WindowGeometry.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/platform/Log.h"

std::string WindowGeometry::pathIn(const std::string& saveDirectory) {
    return saveDirectory + "/window.txt";
}

std::optional<WindowGeometry> WindowGeometry::load(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::exists(path, error)) return std::nullopt;
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    std::istringstream fields(line);
    WindowGeometry geometry;
    std::string rest;
    bool read = static_cast<bool>(fields >> geometry.x >> geometry.y >> geometry.width >> geometry.height);
    bool sized = geometry.width >= MIN_SIDE && geometry.height >= MIN_SIDE && geometry.width <= MAX_SIDE &&
                 geometry.height <= MAX_SIDE;
    if (!read || !sized || (fields >> rest)) {
        engine::log("tessolin: %s does not hold a window size (\"x y width height\"); using the default",
                    path.c_str());
        return std::nullopt;
    }
    return geometry;
}

bool WindowGeometry::save(const std::string& path) const {
    // Written whole to a side file first, so a crash never leaves half a line.
    const std::string partial = path + ".partial";
    {
        std::ofstream file(partial, std::ios::trunc);
        file << x << ' ' << y << ' ' << width << ' ' << height << '\n';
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
