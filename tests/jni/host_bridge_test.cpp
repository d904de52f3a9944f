// The game library in a real Java VM: the host activity's static methods and the ad plug-in
// wrapper's native callbacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/platform/Log.h"
#include "game/native/NativeInterface.h"
#include "game/native/VideoAdDelegate.h"
#include "game/native/VideoAdUtil.h"
#include "tests/jni/JavaVm.h"

namespace {

using Calls = std::vector<std::string>;

// Collects log lines for as long as it lives. The sink holds a pointer to this object, so the
// destructor has to take it out again. The mutex covers lines logged from another thread while a
// test reads.
class LogCapture {
public:
    LogCapture() {
        engine::Log::installAndroidLogger();
        engine::Log::setSink([this](const std::string& line) {
            std::lock_guard lock(_mutex);
            _lines.push_back(line);
        });
    }
    ~LogCapture() { engine::Log::setSink({}); }
    std::vector<std::string> take() {
        std::lock_guard lock(_mutex);
        // Hands the lines over and leaves the list empty, so a second take() returns only what was
        // logged in between.
        return std::exchange(_lines, {});
    }

private:
    std::mutex _mutex;
    std::vector<std::string> _lines;
};

// The text the host's launchTwitter received last equals these UTF-16 code units.
void expectLastTweet(const std::u16string& expected) {
    JNIEnv* env = JavaVm::env();
    jclass host = env->FindClass("org/tessolin/game/TessolinActivity");
    auto received = static_cast<jstring>(
        env->CallStaticObjectMethod(host, env->GetStaticMethodID(host, "lastTweet", "()Ljava/lang/String;")));
    // char16_t and jchar are both 16-bit units, so the text goes to Java as it is, with no UTF-8
    // step that could hide an error.
    jstring expectedJava =
        env->NewString(reinterpret_cast<const jchar*>(expected.data()), static_cast<jsize>(expected.size()));
    EXPECT_TRUE(JavaVm::javaEquals(received, expectedJava));
    // Counts UTF-16 units, so a failure also shows whether text was lost or added.
    EXPECT_EQ(env->GetStringLength(received), static_cast<jsize>(expected.size()));
}

TEST(HostBridge, EachOperationReachesItsStaticJavaMethod) {
    // The VM and its recorded calls are shared by the whole process, so calls left by an earlier
    // test are dropped first.
    JavaVm::takeHostCalls();
    showIconAdJNI(2);
    showAdSplashJNI(3);
    showApplipromotionJNI();
    NativeInterface::showIconAd(0);
    NativeInterface::showAppliPromotion();
    EXPECT_EQ(JavaVm::takeHostCalls(), (Calls{"showIconAd(2)", "showAdSplash(3)", "showApplipromotion()",
                                              "showIconAd(0)", "showApplipromotion()"}));
}

TEST(HostBridge, AJapaneseShareTextReachesJavaUnchanged) {
    JavaVm::takeHostCalls();
    launchTwitterJNI("ベストスコア12 Android アプリゲーム「テソリン」 #テソリン");
    ASSERT_EQ(JavaVm::takeHostCalls(), Calls{"launchTwitter"});

    // The expected text made from UTF-16 code units, independently of the UTF-8 conversion.
    expectLastTweet(u"ベストスコア12 Android アプリゲーム「テソリン」 #テソリン");
}

// Java's modified UTF-8 once turned 😀 into four wrong characters (and CheckJNI aborts on it).
TEST(HostBridge, TextOutsideTheBmpAndBrokenBytesReachJavaAsUtf16) {
    JavaVm::takeHostCalls();
    // The four bytes F0 9F 98 80 are U+1F600 in UTF-8, which needs a surrogate pair in UTF-16; FF
    // can never occur in valid UTF-8.
    launchTwitterJNI("best 12 \xF0\x9F\x98\x80 \xFF!");
    ASSERT_EQ(JavaVm::takeHostCalls(), Calls{"launchTwitter"});

    // The emoji takes two units and the bad byte becomes one replacement character, so Java should
    // hold 8 + 2 + 1 + 1 + 1 = 13 units.
    expectLastTweet(u"best 12 \U0001F600 \uFFFD!");
}

TEST(HostBridge, OperationsWithoutAHostCallDoNothing) {
    LogCapture log;
    JavaVm::takeHostCalls();
    // Asked twice, to see that the answer does not change after the first call.
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(NativeInterface::getNeedToDisplayAd());
        EXPECT_TRUE(NativeInterface::getReachability());
    }
    NativeInterface::showAlert("title", "message");
    NativeInterface::leaderBoard();
    NativeInterface::attachIconAd();
    EXPECT_TRUE(JavaVm::takeHostCalls().empty());
    EXPECT_TRUE(log.take().empty());
}

TEST(HostBridge, ACallFromAnotherThreadAttachesIt) {
    JavaVm::takeHostCalls();
    // A new thread starts without a JNI environment, so the call has to attach it. The join makes
    // sure the call is recorded before it is read.
    std::thread worker([] { showIconAdJNI(5); });
    worker.join();
    EXPECT_EQ(JavaVm::takeHostCalls(), Calls{"showIconAd(5)"});
}

// Counts the two outcomes separately, so a test can tell a repeated or wrong callback from a
// correct one.
struct CountingDelegate : VideoAdDelegate {
    void showVideoAdCallbackDidFinishVideoSucceeded() override { ++succeeded; }
    void showVideoAdCallbackDidFinishVideoFailed() override { ++failed; }
    int succeeded = 0;
    int failed = 0;
};

// The wrapper's native callback, called from Java as the plug-in's wrapper calls it.
void javaReports(int code) {
    JNIEnv* env = JavaVm::env();
    jclass wrapper = env->FindClass("org/tessolin/plugin/AdsAdColony");
    // An ASSERT in a helper leaves only the helper; the calling test goes on and fails at its end.
    ASSERT_NE(wrapper, nullptr);
    jmethodID callback = env->GetStaticMethodID(wrapper, "nativeOnAdsResult",
                                                "(Ljava/lang/String;ILjava/lang/String;Ljava/lang/String;)V");
    jstring className = env->NewStringUTF("org/tessolin/plugin/AdsAdColony");
    jstring zone = env->NewStringUTF(TESSOLIN_ADCOLONY_ZONE_ID);
    jstring msg = env->NewStringUTF("ok");
    env->CallStaticVoidMethod(wrapper, callback, className, code, zone, msg);
    // A pending Java exception has to be noticed here, because most JNI calls are not allowed
    // while one is waiting.
    ASSERT_FALSE(env->ExceptionCheck());
    env->DeleteLocalRef(msg);
    env->DeleteLocalRef(zone);
    env->DeleteLocalRef(className);
    env->DeleteLocalRef(wrapper);
}

bool contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Feeds result codes through Java and follows them to the delegate: 0 and 1 switch availability on
// and off, 3 reports success, 4 failure, and 2 only a start. The steps build on each other, as the
// counters and the waiting request carry over.
TEST(AdCallbacks, TheNativeCallbackRunsTheResultChain) {
    JavaVm::env();
    VideoAdUtil* videos = VideoAdUtil::getInstance();
    LogCapture log;
    CountingDelegate delegate;

    javaReports(0);
    EXPECT_TRUE(videos->confirmIsVideoAvalable());
    EXPECT_TRUE(contains(log.take(), std::string("onAdColonyAdAvailabilityChange, success: 1, zoneID: ") +
                                         TESSOLIN_ADCOLONY_ZONE_ID + ", msg: ok"));
    javaReports(1);
    EXPECT_FALSE(videos->confirmIsVideoAvalable());

    videos->showAdVideo(&delegate);
    javaReports(3);
    EXPECT_EQ(delegate.succeeded, 1);
    // No request is waiting any more, so the same code again must leave the count at 1.
    javaReports(3);
    EXPECT_EQ(delegate.succeeded, 1);

    videos->showAdVideo(&delegate);
    javaReports(4);
    EXPECT_EQ(delegate.failed, 1);

    // Throws away the earlier lines, so that what is taken next comes from this request and code 2
    // alone.
    log.take();
    videos->showAdVideo(&delegate);
    javaReports(2);
    std::vector<std::string> started = log.take();
    EXPECT_TRUE(contains(started, "onAdColonyAdStarted"));
    EXPECT_TRUE(contains(started, "PluginAds: nativeOnAdsResult(), Get plugin name : AdsAdColony"));
    javaReports(7);
    std::vector<std::string> unknown = log.take();
    EXPECT_EQ(unknown.size(), 2u);  // the plug-in lookup only
    // Still the one success and one failure from before, so neither 2 nor 7 reached the delegate.
    EXPECT_EQ(delegate.succeeded + delegate.failed, 2);
    // The request made before 2 and 7 is still waiting.
    javaReports(3);
    EXPECT_EQ(delegate.succeeded, 2);
}

}  // namespace
