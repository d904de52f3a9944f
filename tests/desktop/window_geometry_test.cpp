// The window's remembered size and place: what reads back, what counts as damaged, and a
// file that cannot be written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "desktop/WindowGeometry.h"
#include "engine/platform/Log.h"

namespace {

class WindowGeometryTest : public ::testing::Test {
protected:
    void SetUp() override {
        directory = std::filesystem::temp_directory_path() / ("window_geometry_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(directory);
        path = WindowGeometry::pathIn(directory.string());
        engine::Log::setSink([this](const std::string& line) { logLines.push_back(line); });
    }
    void TearDown() override {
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
    EXPECT_FALSE(std::filesystem::exists(path + ".partial"));
    EXPECT_TRUE(logLines.empty());
}

TEST_F(WindowGeometryTest, NoFileIsAFirstLaunchAndSaysNothing) {
    EXPECT_FALSE(WindowGeometry::load(path));
    EXPECT_TRUE(logLines.empty());
}

TEST_F(WindowGeometryTest, ADamagedFileGivesTheDefaultWithALogLine) {
    const char* damaged[] = {"", "garbage", "10 20 640", "10 20 640 x", "10 20 640 1136 7", "10 20 99 1136",
                             "10 20 640 16385", "10 20 -640 1136", "10 20 99999999999999999999 1136"};
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        std::ofstream(path, std::ios::trunc) << text << "\n";
        logLines.clear();
        EXPECT_FALSE(WindowGeometry::load(path));
        ASSERT_EQ(logLines.size(), 1u);
        EXPECT_NE(logLines[0].find("window.txt"), std::string::npos) << logLines[0];
    }
}

TEST_F(WindowGeometryTest, AnUnwritablePlaceIsReportedNotFatal) {
    const WindowGeometry geometry{0, 0, 640, 1136};
    EXPECT_FALSE(geometry.save((directory / "missing" / "window.txt").string()));
    EXPECT_EQ(logLines.size(), 1u);
}

}  // namespace
