// The rewarded-video service and the AdColony glue against a recording ad network that stands
// in for the plug-in "AdsAdColony"; reports come in through the same path as the Java wrapper's.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/Log.h"
#include "engine/plugin/AdsResultDelivery.h"
#include "engine/plugin/PluginManager.h"
#include "engine/plugin/ProtocolAds.h"
#include "game/native/AdColonyAgent.h"
#include "game/native/VideoAdDelegate.h"
#include "game/native/VideoAdUtil.h"

namespace {

// Replaces the ad network with a recorder and checks both directions of traffic around it.
// Requests go from the video service through the AdColony agent into the recorder's lists, while
// results are delivered by wrapper class name and end as a delegate callback, a change of
// availability or a log line. The service, the agent and the recorder outlive the single test, so
// recorded calls, availability and a waiting delegate carry over unless they are reset. The
// recorder therefore has to be registered before the service is first used, and the fixture
// restores the shared state around each test.
constexpr const char* kWrapperClass = "org/tessolin/plugin/AdsAdColony";

class RecordingNetwork : public engine::ProtocolAds {
public:
    // The second argument is the class name that reports carry; a report sent under another name
    // does not find this plug-in.
    RecordingNetwork() : ProtocolAds("AdsAdColony", kWrapperClass) {}
    void configDeveloperInfo(const engine::TAdsDeveloperInfo& info) override { configurations.push_back(info); }
    void showAds(const engine::TAdsInfo& info, int position) override {
        shows.push_back(info);
        positions.push_back(position);
    }
    std::vector<engine::TAdsDeveloperInfo> configurations;
    std::vector<engine::TAdsInfo> shows;
    std::vector<int> positions;
};

// Not owned: it is set when the plug-in is created and points into the object handed over to the
// plug-in manager.
RecordingNetwork* network = nullptr;

// Two separate instances let a test tell which requester was called, not only that a call came.
struct CountingDelegate : VideoAdDelegate {
    void showVideoAdCallbackDidFinishVideoSucceeded() override { ++succeeded; }
    void showVideoAdCallbackDidFinishVideoFailed() override { ++failed; }
    int succeeded = 0;
    int failed = 0;
};

class VideoAdService : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Registered before the first use of the service, which loads the plug-in.
        engine::PluginManager::getInstance()->registerPlugin("AdsAdColony", [] {
            auto made = std::make_unique<RecordingNetwork>();
            // The address is taken before ownership leaves with the return value, as the tests
            // have no other handle on the recorder.
            network = made.get();
            return made;
        });
        // This first use makes the plug-in load, so the launch configuration is recorded before
        // any test body runs.
        VideoAdUtil::getInstance();
    }
    void SetUp() override {
        engine::Log::installAndroidLogger();
        engine::Log::setSink([this](const std::string& line) { lines.push_back(line); });
        // The service is shared between tests, so an earlier report of code 0 would otherwise
        // still count as an available video.
        report(1);  // every case starts with no video available
        // Drops the lines that the resetting report has just logged, so that tests see only their
        // own.
        lines.clear();
    }
    void TearDown() override {
        // The delegates are members of the fixture and die with it; one still waiting in the
        // service would leave it a dangling pointer.
        VideoAdUtil::getInstance()->withdrawDelegate(&first);
        VideoAdUtil::getInstance()->withdrawDelegate(&second);
        // The installed sink captures this fixture, so it must not outlive it.
        engine::Log::setSink({});
    }
    static void report(int code, const std::string& className = kWrapperClass) {
        engine::deliverAdsResult(className, code, "zoneA", "msg");
    }
    // Matches whole lines only; a line that merely contains the text does not count.
    bool logged(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }

    CountingDelegate first, second;
    std::vector<std::string> lines;
};

TEST_F(VideoAdService, LaunchConfiguresTheNetworkWithTheBuildSettings) {
    ASSERT_NE(network, nullptr);
    ASSERT_FALSE(network->configurations.empty());
    // The first entry is the one from launch, whatever the test order, because later configure
    // calls append behind it.
    const engine::TAdsDeveloperInfo& info = network->configurations.front();
    EXPECT_EQ(info.size(), 3u);
    EXPECT_EQ(info.at("AdColonyClientOptions"), "version:1.0,store:google");
    EXPECT_EQ(info.at("AdColonyAppID"), TESSOLIN_ADCOLONY_APP_ID);
    EXPECT_EQ(info.at("AdColonyZoneIDs"), TESSOLIN_ADCOLONY_ZONE_ID);
    // The comparisons above use the same macros as the build, so an empty or shortened setting
    // would pass them; the lengths catch it.
    EXPECT_EQ(std::string(TESSOLIN_ADCOLONY_APP_ID).size(), 21u);
    EXPECT_EQ(std::string(TESSOLIN_ADCOLONY_ZONE_ID).size(), 20u);
    EXPECT_TRUE(network->isDebugMode());
    EXPECT_EQ(AdColonyAgent::getInstance()->getAdsListener(), VideoAdUtil::getInstance());
}

TEST_F(VideoAdService, ShowAsksForAnInterstitialInTheZoneAtPositionZero) {
    // The recorder keeps the requests of earlier tests, and index 0 below must be this test's own.
    network->shows.clear();
    network->positions.clear();
    VideoAdUtil::getInstance()->showAdVideo(&first);
    ASSERT_EQ(network->shows.size(), 1u);
    EXPECT_EQ(network->shows[0],
              (engine::TAdsInfo{{"AdColonyAdType", "interstitial"}, {"AdColonyZoneID", TESSOLIN_ADCOLONY_ZONE_ID}}));
    EXPECT_EQ(network->positions[0], 0);
}

TEST_F(VideoAdService, ConfigureJoinsTheZonesWithCommas) {
    struct Case {
        std::vector<std::string> zones;
        std::string joined;
    };
    for (const Case& c : {Case{{"A", "B"}, "A,B"}, Case{{"A"}, "A"}}) {
        // Passing the service as listener again keeps reports flowing to it in the tests that
        // follow.
        AdColonyAgent::getInstance()->configure("opts", "app", c.zones, VideoAdUtil::getInstance());
        EXPECT_EQ(network->configurations.back().at("AdColonyZoneIDs"), c.joined);
    }
}

// One step of a case: a show request, a withdrawal or a report with a result code.
struct Step {
    enum Kind { kShowFirst, kShowSecond, kWithdrawFirst, kReport } kind;
    // Read only for kReport; the other kinds leave it at 0.
    int code = 0;
};

struct Outcome {
    // Callback counts per delegate, compared after the last step of a case.
    int firstSucceeded, firstFailed, secondSucceeded, secondFailed;
    bool available;
};

struct ResultCase {
    const char* name;
    std::vector<Step> steps;
    Outcome expected;
};

TEST_F(VideoAdService, ResultCodesReachTheWaitingDelegate) {
    using S = Step;
    // Codes as the cases use them: 0 available, 1 not available, 2 started, 3 shown, 4 not shown.
    // In the "one success" case the first 3 calls the waiting delegate and releases it, so the
    // following 3 and 4 find nobody and the count stays at 1.
    const std::vector<ResultCase> cases = {
        {"nothing reported yet", {}, {0, 0, 0, 0, false}},
        {"available", {{S::kReport, 0}}, {0, 0, 0, 0, true}},
        {"available then not", {{S::kReport, 0}, {S::kReport, 1}}, {0, 0, 0, 0, false}},
        {"shown: one success, later results reach nobody",
         {{S::kShowFirst}, {S::kReport, 3}, {S::kReport, 3}, {S::kReport, 4}},
         {1, 0, 0, 0, false}},
        {"not shown", {{S::kShowFirst}, {S::kReport, 4}}, {0, 1, 0, 0, false}},
        {"the last requester hears it", {{S::kShowFirst}, {S::kShowSecond}, {S::kReport, 3}}, {0, 0, 1, 0, false}},
        {"started changes nothing", {{S::kReport, 0}, {S::kShowFirst}, {S::kReport, 2}}, {0, 0, 0, 0, true}},
        {"an unknown code changes nothing; the delegate still waits",
         {{S::kShowFirst}, {S::kReport, 7}, {S::kReport, 3}},
         {1, 0, 0, 0, false}},
        // Codes outside the enumeration's range were undefined values before it had a fixed type.
        {"codes far outside the table change nothing",
         {{S::kShowFirst},
          {S::kReport, -1},
          {S::kReport, 8},
          {S::kReport, 1 << 30},
          {S::kReport, INT_MIN},
          {S::kReport, 3}},
         {1, 0, 0, 0, false}},
        {"a withdrawn delegate hears nothing",
         {{S::kShowFirst}, {S::kWithdrawFirst}, {S::kReport, 3}},
         {0, 0, 0, 0, false}},
    };
    for (const ResultCase& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once for the whole table, so each case has to reset the availability itself.
        report(1);
        // Assigning zeroes the counters in place; the object's address, which the service is
        // given, stays the same.
        first = {};
        second = {};
        for (const Step& step : c.steps) {
            switch (step.kind) {
                case Step::kShowFirst:
                    VideoAdUtil::getInstance()->showAdVideo(&first);
                    break;
                case Step::kShowSecond:
                    VideoAdUtil::getInstance()->showAdVideo(&second);
                    break;
                case Step::kWithdrawFirst:
                    // The delegate is waiting at this point, so the withdrawal must also report
                    // that it succeeded.
                    EXPECT_TRUE(VideoAdUtil::getInstance()->withdrawDelegate(&first));
                    break;
                case Step::kReport:
                    report(step.code);
                    break;
            }
        }
        const Outcome got{first.succeeded, first.failed, second.succeeded, second.failed,
                          VideoAdUtil::getInstance()->confirmIsVideoAvalable()};
        EXPECT_EQ(got.firstSucceeded, c.expected.firstSucceeded);
        EXPECT_EQ(got.firstFailed, c.expected.firstFailed);
        EXPECT_EQ(got.secondSucceeded, c.expected.secondSucceeded);
        EXPECT_EQ(got.secondFailed, c.expected.secondFailed);
        EXPECT_EQ(got.available, c.expected.available);
        // Some cases end with a delegate still waiting, such as "started changes nothing", and it
        // must not hear the next case's reports. The result is ignored because in other cases
        // nobody is waiting any more.
        VideoAdUtil::getInstance()->withdrawDelegate(&first);
        VideoAdUtil::getInstance()->withdrawDelegate(&second);
    }
}

TEST_F(VideoAdService, ReportsWriteTheirLogLines) {
    report(0);
    report(2);
    report(4);
    EXPECT_TRUE(logged("onAdColonyAdAvailabilityChange, success: 1, zoneID: zoneA, msg: msg"));
    EXPECT_TRUE(logged("onAdColonyAdStarted"));
    EXPECT_TRUE(logged("onAdColonyAdAttemptFinished, adShown: 0"));
    EXPECT_TRUE(logged("PluginAds: nativeOnAdsResult(), Get plugin name : AdsAdColony"));

    // The count of two below must cover the unknown code alone.
    lines.clear();
    report(7);
    // Only the plug-in lookup is logged for a code without meaning.
    ASSERT_EQ(lines.size(), 2u);
    // The line ends in a pointer value that can differ from run to run, so only its beginning is
    // compared.
    EXPECT_EQ(lines[0].rfind("PluginAds: nativeOnAdsResult(), Get plugin ptr : ", 0), 0u);
    EXPECT_EQ(lines[1], "PluginAds: nativeOnAdsResult(), Get plugin name : AdsAdColony");
}

TEST_F(VideoAdService, AReportForAnUnknownWrapperReachesNobody) {
    // With a delegate waiting, code 3 would raise its count if the class name were not checked.
    VideoAdUtil::getInstance()->showAdVideo(&first);
    report(0, "org/example/Other");
    report(3, "org/example/Other");
    EXPECT_FALSE(VideoAdUtil::getInstance()->confirmIsVideoAvalable());
    EXPECT_EQ(first.succeeded, 0);
    // One line per report: the lookup yields a null pointer, and no plug-in name line follows.
    // Comparing the whole list also proves that nothing else was logged.
    EXPECT_EQ(lines, (std::vector<std::string>{"PluginAds: nativeOnAdsResult(), Get plugin ptr : (nil)",
                                               "PluginAds: nativeOnAdsResult(), Get plugin ptr : (nil)"}));
}

TEST_F(VideoAdService, TheRewardReportReachesTheServiceAndChangesNothing) {
    VideoAdUtil::getInstance()->showAdVideo(&first);
    engine::deliverPlayerPoints(kWrapperClass, "text", true, "lives", 5);
    EXPECT_TRUE(logged("PluginAds: nativeOnPlayerGetPoints(), Get plugin name : AdsAdColony"));
    // The sum covers both callbacks: points delivered while a delegate waits count neither as
    // success nor as failure.
    EXPECT_EQ(first.succeeded + first.failed, 0);
    EXPECT_FALSE(VideoAdUtil::getInstance()->confirmIsVideoAvalable());
}

}  // namespace
