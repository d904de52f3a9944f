// The window's remembered size and place: what reads back, what counts as damaged, and a
// file that cannot be written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "desktop/WindowGeometry.h"
#include "engine/platform/Log.h"

namespace {

// Gives each test a folder named after the process id, so test programs running side by side do
// not share one, and collects log lines in logLines. Tests count those lines, since load and save
// are expected to report trouble through the log as well as by their result.
class WindowGeometryTest : public ::testing::Test {
protected:
    void SetUp() override {
        directory = std::filesystem::temp_directory_path() / ("window_geometry_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(directory);
        path = WindowGeometry::pathIn(directory.string());
        engine::Log::setSink([this](const std::string& line) { logLines.push_back(line); });
    }
    void TearDown() override {
        // The sink holds this fixture's address, so it must go before the fixture is destroyed.
        engine::Log::setSink(nullptr);
        std::filesystem::remove_all(directory);
    }

    std::filesystem::path directory;
    std::string path;
    std::vector<std::string> logLines;
};

TEST_F(WindowGeometryTest, WhatIsSavedReadsBack) {
    const WindowGeometry saved{-1200, 48, 720, 1280};
    ASSERT_TRUE(saved.save(path));
    auto loaded = WindowGeometry::load(path);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->x, -1200) << "a screen left of the main one";
    EXPECT_EQ(loaded->y, 48);
    EXPECT_EQ(loaded->width, 720);
    EXPECT_EQ(loaded->height, 1280);
    // A finished save leaves no .partial file beside the real one.
    EXPECT_FALSE(std::filesystem::exists(path + ".partial"));
    EXPECT_TRUE(logLines.empty());
}

TEST_F(WindowGeometryTest, NoFileIsAFirstLaunchAndSaysNothing) {
    EXPECT_FALSE(WindowGeometry::load(path));
    EXPECT_TRUE(logLines.empty());
}

TEST_F(WindowGeometryTest, ADamagedFileGivesTheDefaultWithALogLine) {
    // Each text breaks a rule: nothing at all, too few numbers, a word, a fifth number, a size
    // just below 100 or just above 16384, a negative width, or a width too big even for 64 bits.
    const char* damaged[] = {"",
                             "garbage",
                             "10 20 640",
                             "10 20 640 x",
                             "10 20 640 1136 7",
                             "10 20 99 1136",
                             "10 20 640 16385",
                             "10 20 -640 1136",
                             "10 20 99999999999999999999 1136"};
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        // The temporary stream is closed at the end of this statement, so load sees the whole
        // text.
        std::ofstream(path, std::ios::trunc) << text << "\n";
        logLines.clear();
        EXPECT_FALSE(WindowGeometry::load(path));
        ASSERT_EQ(logLines.size(), 1u);
        EXPECT_NE(logLines[0].find("window.txt"), std::string::npos) << logLines[0];
    }
}

TEST_F(WindowGeometryTest, AnUnwritablePlaceIsReportedNotFatal) {
    const WindowGeometry geometry{0, 0, 640, 1136};
    // No folder named missing was made, so the file cannot be created.
    EXPECT_FALSE(geometry.save((directory / "missing" / "window.txt").string()));
    EXPECT_EQ(logLines.size(), 1u);
}

}  // namespace

namespace {

// What may stand where window.txt should be: read only when it is a small regular file, never
// waited on, each refused with one log line.
struct StandIn {
    const char* name;
    void (*make)(const std::string& path);
};
// GoogleTest finds this by its argument type and prints the name in a failure instead of raw
// bytes.
void PrintTo(const StandIn& c, std::ostream* out) { *out << c.name; }

class WindowFileStandInTest : public WindowGeometryTest, public ::testing::WithParamInterface<StandIn> {};

// A load that opened the Fifo in the blocking way would wait for a writer, so a mistake there
// shows as a hang, not as a failed check.
TEST_P(WindowFileStandInTest, IsIgnoredWithALogLine) {
    GetParam().make(path);
    EXPECT_FALSE(WindowGeometry::load(path));
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_NE(logLines[0].find("window.txt"), std::string::npos) << logLines[0];
}

// DanglingLink differs from having no file at all: following it finds nothing too, but it has to
// be logged, where NoFileIsAFirstLaunchAndSaysNothing expects silence.
INSTANTIATE_TEST_SUITE_P(
    Files, WindowFileStandInTest,
    ::testing::Values(StandIn{"LinkToAnEndlessDevice",
                              [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); }},
                      StandIn{"Fifo", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
                      StandIn{"Folder", [](const std::string& path) { std::filesystem::create_directory(path); }},
                      StandIn{"LargeFile",
                              [](const std::string& path) {
                                  // The geometry in front is valid, so only the size of the file,
                                  // padded past MAX_FILE_BYTES with blanks, can be the reason to
                                  // refuse it.
                                  std::ofstream(path)
                                      << "10 20 640 1136" << std::string(WindowGeometry::MAX_FILE_BYTES, ' ') << "\n";
                              }},
                      StandIn{"DanglingLink",
                              [](const std::string& path) { std::filesystem::create_symlink(path + ".gone", path); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A remembered or asked-for geometry brought onto a screen's usable area, with no arithmetic
// overflow at the ends of an int.
struct Fitting {
    const char* name;
    WindowGeometry wanted, usable, expected;
};
void PrintTo(const Fitting& c, std::ostream* out) { *out << c.name; }

class WindowFittingTest : public ::testing::TestWithParam<Fitting> {};

TEST_P(WindowFittingTest, LiesInsideTheUsableArea) {
    const Fitting& c = GetParam();
    const WindowGeometry fitted = c.wanted.fittedInto(c.usable);
    EXPECT_EQ(fitted.x, c.expected.x);
    EXPECT_EQ(fitted.y, c.expected.y);
    EXPECT_EQ(fitted.width, c.expected.width);
    EXPECT_EQ(fitted.height, c.expected.height);
}

// A window over the edge is moved, not cut, if it fits: 1000 + 640 passes 1280, so x becomes 1280
// - 640 = 640. At the end of an int the height 1136 is cut to 1080, which leaves y at 0, and x is
// 1920 - 640 = 1280. The 100 by 100 minimum outranks an 80 by 60 screen, so there the window
// overhangs.
INSTANTIATE_TEST_SUITE_P(
    Geometries, WindowFittingTest,
    ::testing::Values(
        Fitting{"AlreadyInside", {100, 120, 500, 700}, {0, 0, 1280, 1024}, {100, 120, 500, 700}},
        Fitting{"LargerThanTheScreen", {0, 0, 14000, 14000}, {0, 24, 1280, 1000}, {0, 24, 1280, 1000}},
        Fitting{"PlaceAtTheEndOfAnInt", {2147483647, 2147483647, 640, 1136}, {0, 0, 1920, 1080}, {1280, 0, 640, 1080}},
        Fitting{"PlaceAtTheStartOfAnInt",
                {-2147483647 - 1, -2147483647 - 1, 640, 480},
                {-1920, 0, 1920, 1080},
                {-1920, 0, 640, 480}},
        Fitting{"HangingOffTheRightEdge", {1000, 100, 640, 480}, {0, 0, 1280, 1024}, {640, 100, 640, 480}},
        Fitting{"ScreenSmallerThanTheSmallestWindow", {5, 5, 640, 480}, {0, 0, 80, 60}, {0, 0, 100, 100}},
        Fitting{"BeyondTheLargestWindow", {0, 0, 20000, 300}, {0, 0, 30000, 30000}, {0, 0, 16384, 300}}),
    [](const auto& info) { return std::string(info.param.name); });

// The smallest window keeps the game's frame shape and shows its 320 points across in 240
// units: the 12-point life clock in 9.
struct Smallest {
    const char* name;
    double frameWidth, frameHeight;
    int width, height;
};
void PrintTo(const Smallest& c, std::ostream* out) { *out << c.name; }

class SmallestWindowTest : public ::testing::TestWithParam<Smallest> {};

TEST_P(SmallestWindowTest, KeepsTheSmallestTextReadable) {
    const Smallest& c = GetParam();
    const WindowGeometry smallest = WindowGeometry::smallestReadable(c.frameWidth, c.frameHeight, 320);
    EXPECT_EQ(smallest.width, c.width);
    EXPECT_EQ(smallest.height, c.height);
    // At a width of 240 this is exactly 9, so the limit itself has to pass.
    EXPECT_GE(smallest.width * 12.0 / 320, 9) << "the life clock's height in screen units";
}

// The width stays 240 and the height follows the frame's shape, rounded up: 240 * 2400 / 1080 is
// 533.3 and gives 534, 240 * 510 / 500 is 244.8 and gives 245.
INSTANTIATE_TEST_SUITE_P(Frames, SmallestWindowTest,
                         ::testing::Values(Smallest{"Reference", 640, 1136, 240, 426},
                                           Smallest{"OldPhone", 640, 960, 240, 360},
                                           Smallest{"TallPhone", 1080, 2400, 240, 534},
                                           Smallest{"AlmostSquare", 500, 510, 240, 245}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
