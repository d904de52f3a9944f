#pragma once
#include <string>

// Which sprite sheets suit an output. The sheets come drawn at 2, 3 and 4 pixels per point
// ("images", "images-3x", "images-4x", the same file and frame names in each); an output gets
// the least dense set at least as fine as its own density, so pictures are only ever scaled
// down or barely up. The density is the output's pixels per design point (GameApp::pixelsPerPoint),
// on the desktop and in the browser alike.
class SheetDensity {
public:
    static constexpr int kLeast = 2;
    static constexpr int kMost = 4;

    static int forOutput(float density);
    // The asset folder of the sheets drawn at that many pixels per point.
    static std::string folder(int pixelsPerPoint);
};
