// The game library in a real Java VM with a host activity that lacks showIconAd and whose
// showAdSplash throws.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/platform/Log.h"
#include "game/native/NativeInterface.h"
#include "tests/jni/JavaVm.h"

namespace {

TEST(LackingHost, AMissingMethodIsLoggedAndSkipped) {
    JavaVm::takeHostCalls();
    std::vector<std::string> lines;
    engine::Log::installAndroidLogger();
    engine::Log::setSink([&lines](const std::string& line) { lines.push_back(line); });
    NativeInterface::showIconAd(0);
    engine::Log::setSink({});
    EXPECT_NE(std::find(lines.begin(), lines.end(), "NativeInterface: Failed to find static method id of showIconAd"),
              lines.end());
    EXPECT_FALSE(JavaVm::env()->ExceptionCheck());
    // The bridge still works for the methods that are there.
    NativeInterface::showAppliPromotion();
    EXPECT_EQ(JavaVm::takeHostCalls(), std::vector<std::string>{"showApplipromotion()"});
}

TEST(LackingHost, AThrowingHostMethodLeavesNoPendingException) {
    JavaVm::takeHostCalls();
    NativeInterface::showAdSplash(3);
    EXPECT_FALSE(JavaVm::env()->ExceptionCheck());
    NativeInterface::launchTwitter("after the throw");
    EXPECT_EQ(JavaVm::takeHostCalls(), std::vector<std::string>{"launchTwitter"});
}

}  // namespace
