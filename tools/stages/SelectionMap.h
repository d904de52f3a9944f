#pragma once

#include <string>
#include <vector>

// The stage map file: keys "1" .. "<stage count>", each a dictionary whose "x" is the pin's
// horizontal place as a fraction of the window width, stored as text ("0.42").
class SelectionMap {
public:
    static constexpr double kMinX = 0.15;
    static constexpr double kMaxX = 0.85;

    // xs[k] is the place of stage k + 1.
    static std::string toXml(const std::vector<double>& xs);
    static void write(const std::string& path, const std::vector<double>& xs);
    // The places of stages 1 .. stageCount; throws StageFileError naming the file and key of
    // the first missing or unreadable entry.
    static std::vector<double> read(const std::string& path, int stageCount);
};
