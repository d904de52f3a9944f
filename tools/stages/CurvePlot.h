#pragma once

#include <string>

#include "tools/stages/StageCurve.h"

// A line chart of a curve as an SVG picture: each player's chance of one star or better by
// stage, the target of the reference player dashed, and the par on a second scale.
class CurvePlot {
public:
    static std::string svg(const StageCurve& curve, const std::string& title);
    // Throws StageFileError when the file cannot be written.
    static void write(const std::string& path, const StageCurve& curve, const std::string& title);
};
