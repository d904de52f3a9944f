#pragma once
#include <optional>
#include <string>

// The window's place and size between launches, in screen units: a small text file beside
// the save, "x y width height" on one line, apart from the game's own store.
struct WindowGeometry {
    static constexpr int MIN_SIDE = 100;
    static constexpr int MAX_SIDE = 16384;

    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    static std::string pathIn(const std::string& saveDirectory);
    // nullopt when there is no file (a first launch) or, with a log line, when it is damaged.
    static std::optional<WindowGeometry> load(const std::string& path);
    // False, with a log line, when the file cannot be written.
    bool save(const std::string& path) const;
};
