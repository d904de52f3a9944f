#pragma once
#include <cstddef>
#include <optional>
#include <string>

// The window's place and size between launches, in screen units: a small text file beside
// the save, "x y width height" on one line, apart from the game's own store.
struct WindowGeometry {
    static constexpr int MIN_SIDE = 100;
    static constexpr int MAX_SIDE = 16384;
    // One line of four numbers is far shorter; a larger file is not one.
    static constexpr size_t MAX_FILE_BYTES = 4096;
    // The game's smallest text (the life clock, 12 points) stays readable at 9 screen units.
    static constexpr double MIN_UNITS_PER_POINT = 0.75;

    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    static std::string pathIn(const std::string& saveDirectory);
    // nullopt when there is no file (a first launch) or, with a log line, when it is damaged or
    // not a regular file of at most MAX_FILE_BYTES (a link to a device, a pipe: never waited on).
    static std::optional<WindowGeometry> load(const std::string& path);
    // This geometry made to fit inside `usable` (a display's usable area): no larger than it nor
    // than MAX_SIDE (and no smaller than MIN_SIDE), moved so that as much of it as fits lies inside.
    WindowGeometry fittedInto(const WindowGeometry& usable) const;
    // The smallest window (its width and height) that shows a game of the frame's shape,
    // designWidth points across, at MIN_UNITS_PER_POINT.
    static WindowGeometry smallestReadable(double frameWidth, double frameHeight, double designWidth);
    bool operator==(const WindowGeometry&) const = default;
    // False, with a log line, when the file cannot be written.
    bool save(const std::string& path) const;
};
