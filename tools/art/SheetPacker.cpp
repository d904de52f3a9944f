// sheetpack: packs frame PNGs into one sprite sheet.
//
//   sheetpack [--pixels-per-point N] <sheet name> <output dir> <frame.png>...
//
// Writes <output dir>/<sheet name>.png and <output dir>/<sheet name>.plist, whose metadata
// says how many pixels of the frames make one point (N, 2 unless given). Each frame is
// named after its file ("main_star.png"). Frames are placed unrotated on shelves, tallest
// first, with padding between them. Each frame's outer pixels are repeated into the padding
// around it, so that smooth scaling at a frame's edge blends the frame's own colour instead of
// the empty sheet's. The output depends only on the inputs.

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Sheets grow no wider than this many pixels per pixel-per-point (2048 at 2 pixels per point),
// so that denser sheets stay within 4096 pixels on both sides, as phones' textures must.
constexpr int kSheetWidthPerDensity = 1024;
constexpr int kPadding = 2;
constexpr int kDefaultPixelsPerPoint = 2;

struct Frame {
    std::string name;
    SDL_Surface* pixels = nullptr;
    int x = 0;
    int y = 0;
    int width() const { return pixels->w; }
    int height() const { return pixels->h; }
};

struct SheetSize {
    int width = 0;
    int height = 0;
};

bool loadFrame(const std::string& path, Frame& frame) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) {
        std::fprintf(stderr, "sheetpack: cannot read %s: %s\n", path.c_str(), IMG_GetError());
        return false;
    }
    frame.pixels = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!frame.pixels) {
        std::fprintf(stderr, "sheetpack: cannot convert %s: %s\n", path.c_str(), SDL_GetError());
        return false;
    }
    frame.name = std::filesystem::path(path).filename().string();
    return true;
}

// Tallest first; equal heights by width, then by name, so the order never depends on the
// order of the arguments.
void sortForShelves(std::vector<Frame>& frames) {
    std::sort(frames.begin(), frames.end(), [](const Frame& a, const Frame& b) {
        if (a.height() != b.height()) return a.height() > b.height();
        if (a.width() != b.width()) return a.width() > b.width();
        return a.name < b.name;
    });
}

// Places the frames row by row; a row is as tall as its first (tallest) frame.
SheetSize packShelves(std::vector<Frame>& frames, int maxWidth) {
    SheetSize size;
    int shelfY = 0;
    int shelfHeight = 0;
    int x = 0;
    for (Frame& frame : frames) {
        if (x > 0 && x + frame.width() > maxWidth) {
            shelfY += shelfHeight + kPadding;
            shelfHeight = 0;
            x = 0;
        }
        frame.x = x;
        frame.y = shelfY;
        x += frame.width() + kPadding;
        shelfHeight = std::max(shelfHeight, frame.height());
        size.width = std::max(size.width, frame.x + frame.width());
        size.height = std::max(size.height, frame.y + frame.height());
    }
    return size;
}

// Copies the frame's outer rows and columns one pixel outwards, where the sheet reaches.
void extrudeEdges(SDL_Surface* sheet, const Frame& frame) {
    auto copy = [sheet](SDL_Rect from, SDL_Rect to) {
        if (to.x < 0 || to.y < 0 || to.x + to.w > sheet->w || to.y + to.h > sheet->h) return;
        SDL_BlitSurface(sheet, &from, sheet, &to);
    };
    const int x = frame.x, y = frame.y, w = frame.width(), h = frame.height();
    copy({x, y, w, 1}, {x, y - 1, w, 1});
    copy({x, y + h - 1, w, 1}, {x, y + h, w, 1});
    // The columns take in the rows just written, so the corners are filled too.
    const int top = y > 0 ? y - 1 : y, bottom = y + h < sheet->h ? y + h + 1 : y + h;
    copy({x, top, 1, bottom - top}, {x - 1, top, 1, bottom - top});
    copy({x + w - 1, top, 1, bottom - top}, {x + w, top, 1, bottom - top});
}

SDL_Surface* composeSheet(const std::vector<Frame>& frames, SheetSize size) {
    SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, size.width, size.height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!sheet) return nullptr;
    SDL_FillRect(sheet, nullptr, SDL_MapRGBA(sheet->format, 0, 0, 0, 0));
    for (const Frame& frame : frames) {
        SDL_SetSurfaceBlendMode(frame.pixels, SDL_BLENDMODE_NONE);
        SDL_Rect target{frame.x, frame.y, frame.width(), frame.height()};
        SDL_BlitSurface(frame.pixels, nullptr, sheet, &target);
    }
    SDL_SetSurfaceBlendMode(sheet, SDL_BLENDMODE_NONE);
    for (const Frame& frame : frames) extrudeEdges(sheet, frame);
    return sheet;
}

std::string pointText(int a, int b) { return "{" + std::to_string(a) + "," + std::to_string(b) + "}"; }

void writeStringEntry(std::ofstream& out, const char* indent, const std::string& key, const std::string& value) {
    out << indent << "<key>" << key << "</key>\n" << indent << "<string>" << value << "</string>\n";
}

bool writePlist(const std::string& path, const std::string& textureName, std::vector<Frame> frames, SheetSize size,
                int pixelsPerPoint) {
    std::sort(frames.begin(), frames.end(), [](const Frame& a, const Frame& b) { return a.name < b.name; });
    std::ofstream out(path, std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n<dict>\n"
           "  <key>frames</key>\n  <dict>\n";
    for (const Frame& frame : frames) {
        const char* indent = "      ";
        out << "    <key>" << frame.name << "</key>\n    <dict>\n";
        writeStringEntry(out, indent, "frame",
                         "{" + pointText(frame.x, frame.y) + "," + pointText(frame.width(), frame.height()) + "}");
        writeStringEntry(out, indent, "offset", "{0,0}");
        out << indent << "<key>rotated</key>\n" << indent << "<false/>\n";
        writeStringEntry(out, indent, "sourceSize", pointText(frame.width(), frame.height()));
        out << "    </dict>\n";
    }
    out << "  </dict>\n  <key>metadata</key>\n  <dict>\n"
           "    <key>format</key>\n    <integer>2</integer>\n"
           "    <key>pixelsPerPoint</key>\n    <integer>"
        << pixelsPerPoint << "</integer>\n";
    writeStringEntry(out, "    ", "size", pointText(size.width, size.height));
    writeStringEntry(out, "    ", "textureFileName", textureName);
    out << "  </dict>\n</dict>\n</plist>\n";
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    int pixelsPerPoint = kDefaultPixelsPerPoint;
    int first = 1;
    if (argc > 2 && std::string(argv[1]) == "--pixels-per-point") {
        pixelsPerPoint = std::atoi(argv[2]);
        first = 3;
    }
    if (argc - first < 3 || pixelsPerPoint <= 0) {
        std::fprintf(stderr, "usage: sheetpack [--pixels-per-point N] <sheet name> <output dir> <frame.png>...\n");
        return 2;
    }
    const int maxSheetWidth = kSheetWidthPerDensity * pixelsPerPoint;
    const std::string sheetName = argv[first];
    const std::filesystem::path outputDir = argv[first + 1];

    std::vector<Frame> frames(argc - first - 2);
    for (int i = first + 2; i < argc; ++i) {
        Frame& frame = frames[i - first - 2];
        if (!loadFrame(argv[i], frame)) return 1;
        if (frame.width() > maxSheetWidth) {
            std::fprintf(stderr, "sheetpack: %s is wider than %d pixels\n", argv[i], maxSheetWidth);
            return 1;
        }
    }
    sortForShelves(frames);
    const SheetSize size = packShelves(frames, maxSheetWidth);

    int status = 0;
    SDL_Surface* sheet = composeSheet(frames, size);
    const std::string textureName = sheetName + ".png";
    if (!sheet || IMG_SavePNG(sheet, (outputDir / textureName).c_str()) != 0) {
        std::fprintf(stderr, "sheetpack: cannot write %s: %s\n", textureName.c_str(), SDL_GetError());
        status = 1;
    } else if (!writePlist((outputDir / (sheetName + ".plist")).string(), textureName, frames, size, pixelsPerPoint)) {
        std::fprintf(stderr, "sheetpack: cannot write %s.plist\n", sheetName.c_str());
        status = 1;
    }
    SDL_FreeSurface(sheet);
    for (Frame& frame : frames) SDL_FreeSurface(frame.pixels);
    return status;
}
