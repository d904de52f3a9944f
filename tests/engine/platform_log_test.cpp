/*
 * Captures stderr and the log sink side by side and compares both with the exact lines expected.
 * Messages enter through the engine's own log calls or through the Android log functions, once the
 * latter are routed to the engine. The sink and the verbose flag are global, so the fixture resets
 * both after each test.
 */
#include <android/log.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/Log.h"

namespace {

class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Lines are stored as the sink receives them, without the newline that stderr gets.
        engine::Log::setSink([this](const std::string& line) { lines.push_back(line); });
    }
    void TearDown() override {
        engine::Log::setSink(nullptr);
        engine::Log::setVerbose(false);
    }

    std::vector<std::string> lines;
};

TEST_F(LogTest, EachCallIsOneLineOnStderrAndInTheSink) {
    ::testing::internal::CaptureStderr();
    engine::log("stage %d has %s", 12, "no file");
    // 5000 characters would overflow a typical fixed formatting buffer, so truncation would show
    // in the length.
    engine::log("%s", std::string(5000, 'x').c_str());
    std::string err = ::testing::internal::GetCapturedStderr();

    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "stage 12 has no file");
    EXPECT_EQ(lines[1].size(), 5000u) << "long lines are not cut";
    EXPECT_EQ(err, "stage 12 has no file\n" + std::string(5000, 'x') + "\n");
}

// Debug lines reach the sink always and stderr only when verbose; warnings reach both.
TEST_F(LogTest, DebugLinesReachStderrOnlyWhenVerbose) {
    // Runs quiet first and then verbose; the lines are cleared each time, so the sink's
    // expectation is the same in both rounds and only stderr differs.
    for (bool verbose : {false, true}) {
        SCOPED_TRACE(verbose ? "verbose" : "quiet");
        lines.clear();
        engine::Log::setVerbose(verbose);
        ::testing::internal::CaptureStderr();
        engine::logDebug("host: showIconAd(%d)", 0);
        engine::log("Sprite: missing sprite frame '%s'", "x.png");
        // Ends the capture begun in this round; the next round has to start its own.
        std::string err = ::testing::internal::GetCapturedStderr();

        const std::vector<std::string> expected = {"host: showIconAd(0)", "Sprite: missing sprite frame 'x.png'"};
        EXPECT_EQ(lines, expected);
        EXPECT_EQ(err, verbose ? expected[0] + "\n" + expected[1] + "\n" : expected[1] + "\n");
    }
}

// The Android log keeps its priorities: below warning it counts as a debug line.
TEST_F(LogTest, TheAndroidLogReachesTheSinkWithItsTag) {
    // Needed before the calls below, so that they arrive in the engine's log.
    engine::Log::installAndroidLogger();
    for (bool verbose : {false, true}) {
        SCOPED_TRACE(verbose ? "verbose" : "quiet");
        lines.clear();
        engine::Log::setVerbose(verbose);
        ::testing::internal::CaptureStderr();
        // This one has debug priority, so in the quiet round it is missing from stderr yet present
        // in the sink.
        __android_log_print(ANDROID_LOG_DEBUG, "NativeInterface", "Failed to find static method id of %s",
                            "showIconAd");
        __android_log_write(ANDROID_LOG_WARN, "ads", "no fill");
        __android_log_write(ANDROID_LOG_ERROR, "main", "started");
        std::string err = ::testing::internal::GetCapturedStderr();

        // The tag goes in front of the message with a colon and a space; the priority itself does
        // not appear in the text.
        const std::vector<std::string> expected = {"NativeInterface: Failed to find static method id of showIconAd",
                                                   "ads: no fill", "main: started"};
        EXPECT_EQ(lines, expected);
        const std::string warnings = expected[1] + "\n" + expected[2] + "\n";
        EXPECT_EQ(err, verbose ? expected[0] + "\n" + warnings : warnings);
    }
}

}  // namespace
