// The sheet packer run on two small frames: each frame's outer pixels are repeated into the
// padding around it, so that smooth scaling at a frame's edge never blends in its neighbour
// or the empty sheet.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Rgba {
    Uint8 r, g, b, a;
    bool operator==(const Rgba& other) const { return r == other.r && g == other.g && b == other.b && a == other.a; }
};

const Rgba RED{255, 0, 0, 255}, BLUE{0, 0, 255, 255}, GREEN{0, 255, 0, 255};

// A frame of one colour with its top left pixel in `corner`.
void writeFrame(const std::string& path, int width, int height, Rgba fill, Rgba corner) {
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(frame, nullptr);
    SDL_FillRect(frame, nullptr, SDL_MapRGBA(frame->format, fill.r, fill.g, fill.b, fill.a));
    SDL_Rect first{0, 0, 1, 1};
    SDL_FillRect(frame, &first, SDL_MapRGBA(frame->format, corner.r, corner.g, corner.b, corner.a));
    ASSERT_EQ(IMG_SavePNG(frame, path.c_str()), 0);
    SDL_FreeSurface(frame);
}

class SheetPackerTest : public ::testing::Test {
protected:
    void SetUp() override {
        directory = std::filesystem::temp_directory_path() / ("sheet_packer_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(directory);
    }
    void TearDown() override {
        if (sheet) SDL_FreeSurface(sheet);
        std::filesystem::remove_all(directory);
    }

    // Runs the packer; its exit status.
    int run(const std::string& options, const std::vector<std::string>& frames) {
        std::string command =
            std::string(TESSOLIN_BINARY_DIR) + "/tools/art/sheetpack " + options + " packed " + directory.string();
        for (const std::string& frame : frames) command += " " + (directory / frame).string();
        return std::system((command + " 2>/dev/null").c_str());
    }

    std::string plistText() {
        std::ifstream in(directory / "packed.plist");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    void pack() {
        ASSERT_EQ(run("", {"tall.png", "short.png"}), 0);
        SDL_Surface* loaded = IMG_Load((directory / "packed.png").c_str());
        ASSERT_NE(loaded, nullptr) << IMG_GetError();
        sheet = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        ASSERT_NE(sheet, nullptr);
    }

    // The frame's rectangle in the sheet, as the plist gives it.
    SDL_Rect frameRect(const std::string& name) {
        std::smatch found;
        const std::string plist = plistText();
        std::regex entry("<key>" + name +
                         R"(</key>\s*<dict>\s*<key>frame</key>\s*<string>\{\{(\d+),(\d+)\},\{(\d+),(\d+)\}\})");
        EXPECT_TRUE(std::regex_search(plist, found, entry)) << plist;
        return SDL_Rect{std::stoi(found[1]), std::stoi(found[2]), std::stoi(found[3]), std::stoi(found[4])};
    }

    Rgba pixel(int x, int y) const {
        const auto* row = static_cast<const Uint8*>(sheet->pixels) + y * sheet->pitch;
        Rgba c{};
        SDL_GetRGBA(reinterpret_cast<const Uint32*>(row)[x], sheet->format, &c.r, &c.g, &c.b, &c.a);
        return c;
    }

    std::filesystem::path directory;
    SDL_Surface* sheet = nullptr;
};

TEST_F(SheetPackerTest, FramesEdgePixelsReachIntoThePaddingAroundThem) {
    writeFrame((directory / "tall.png").string(), 4, 6, RED, GREEN);
    writeFrame((directory / "short.png").string(), 3, 3, BLUE, GREEN);
    pack();
    SDL_Rect tall = frameRect("tall.png"), small = frameRect("short.png");
    ASSERT_EQ(tall.w, 4);
    ASSERT_EQ(small.w, 3);
    ASSERT_GT(small.x, tall.x + tall.w + 1) << "the frames share a shelf, two pixels apart";

    // Right of the tall frame and left of the short one, on each row of the short one.
    for (int y = small.y; y < small.y + small.h; ++y) {
        EXPECT_EQ(pixel(tall.x + tall.w, y), RED) << "row " << y;
        EXPECT_EQ(pixel(small.x - 1, y), y == small.y ? GREEN : BLUE) << "row " << y;
    }
    // Under the short frame (corners too, where the sheet reaches), its bottom row; beyond
    // that the sheet stays empty.
    for (int x = small.x - 1; x <= std::min(small.x + small.w, sheet->w - 1); ++x) {
        EXPECT_EQ(pixel(x, small.y + small.h), BLUE) << "column " << x;
        if (small.y + small.h + 1 < sheet->h) EXPECT_EQ(pixel(x, small.y + small.h + 1).a, 0) << "column " << x;
    }
    // The frames themselves are untouched.
    EXPECT_EQ(pixel(tall.x, tall.y), GREEN);
    EXPECT_EQ(pixel(tall.x + 1, tall.y), RED);
    EXPECT_EQ(pixel(small.x + small.w - 1, small.y + small.h - 1), BLUE);
}

// Denser sheets may grow wider (1024 pixels per pixel per point), so that their height stays
// within what a phone's texture allows; the index says the density.
TEST_F(SheetPackerTest, TheSheetSaysItsDensityAndGrowsWiderWithIt) {
    for (const char* name : {"a.png", "b.png", "c.png"}) writeFrame((directory / name).string(), 1500, 10, RED, RED);
    struct Case {
        std::string options;
        int pixelsPerPoint;
        int sheetHeight;  // three shelves at 2048 pixels across, two at 4096
    };
    for (const Case& c : {Case{"", 2, 3 * 10 + 2 * 2}, Case{"--pixels-per-point 4", 4, 2 * 10 + 2}}) {
        SCOPED_TRACE(c.options);
        ASSERT_EQ(run(c.options, {"a.png", "b.png", "c.png"}), 0);
        const std::string plist = plistText();
        EXPECT_NE(
            plist.find("<key>pixelsPerPoint</key>\n    <integer>" + std::to_string(c.pixelsPerPoint) + "</integer>"),
            std::string::npos)
            << plist;
        SDL_Surface* packed = IMG_Load((directory / "packed.png").c_str());
        ASSERT_NE(packed, nullptr);
        EXPECT_EQ(packed->h, c.sheetHeight);
        SDL_FreeSurface(packed);
    }
    // A frame wider than the sheet may grow is refused, and so is a density of nothing.
    writeFrame((directory / "wide.png").string(), 2100, 4, RED, RED);
    EXPECT_NE(run("", {"wide.png"}), 0);
    EXPECT_EQ(run("--pixels-per-point 3", {"wide.png"}), 0);
    EXPECT_NE(run("--pixels-per-point 0", {"a.png"}), 0);
}

}  // namespace
