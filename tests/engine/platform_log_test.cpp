#include <android/log.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/Log.h"

namespace {

class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::setSink([this](const std::string& line) { lines.push_back(line); });
    }
    void TearDown() override { engine::Log::setSink(nullptr); }

    std::vector<std::string> lines;
};

TEST_F(LogTest, EachCallIsOneLineOnStderrAndInTheSink) {
    ::testing::internal::CaptureStderr();
    engine::log("stage %d has %s", 12, "no file");
    engine::log("%s", std::string(5000, 'x').c_str());
    std::string err = ::testing::internal::GetCapturedStderr();

    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "stage 12 has no file");
    EXPECT_EQ(lines[1].size(), 5000u) << "long lines are not cut";
    EXPECT_EQ(err, "stage 12 has no file\n" + std::string(5000, 'x') + "\n");
}

TEST_F(LogTest, TheAndroidLogReachesTheSinkWithItsTag) {
    engine::Log::installAndroidLogger();
    ::testing::internal::CaptureStderr();
    __android_log_print(ANDROID_LOG_DEBUG, "NativeInterface", "Failed to find static method id of %s", "showIconAd");
    __android_log_write(ANDROID_LOG_ERROR, "main", "started");
    std::string err = ::testing::internal::GetCapturedStderr();

    const std::vector<std::string> expected = {"NativeInterface: Failed to find static method id of showIconAd",
                                               "main: started"};
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(err, expected[0] + "\n" + expected[1] + "\n");
}

}  // namespace
