/*
 * Runs the game headless through GameHarness and checks what the launch, the lifecycle calls and
 * some common helpers leave behind. Most tests build a harness, launch the game, advance its clock
 * where something has to happen first, then read the outcome from the engine's singletons or the
 * harness's recorded audio events. The parameterised tests repeat one launch over a table of
 * window sizes. The sound switch, random source and language override are set through static
 * calls, so a test that changes one affects whatever runs after it until it is set again.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/platform/AudioEngine.h"
#include "engine/platform/Device.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Random.h"
#include "engine/platform/RecordingAudioBackend.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/View.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/common/CommonFunction.h"
#include "game/save/PrivateUserDefault.h"
#include "tests/game/support/GameHarness.h"

namespace {
// The files come back in the order the events were recorded, with repeats kept, so a comparison
// with a vector checks order and count as well. An operation that never happened gives an empty
// vector.
std::vector<std::string> operations(const engine::RecordingAudioBackend& audio, const std::string& operation) {
    std::vector<std::string> files;
    for (const auto& event : audio.events()) {
        if (event.operation == operation) files.push_back(event.file);
    }
    return files;
}
}  // namespace

struct WindowCase {
    engine::Size framePixels;
    engine::Size window;  // design points after the launch
    // Both expected ratios are at most 1: a 480 point height gives 480 / 568, while a 640 point
    // height is turned over to 568 / 640.
    float ratioX, ratioY;
};
// GoogleTest finds this overload by the type of its argument and uses it to name the parameter of
// a failing case, such as 640x1136.
void PrintTo(const WindowCase& c, std::ostream* out) { *out << c.framePixels.width << "x" << c.framePixels.height; }

class ScreenRatio : public testing::TestWithParam<WindowCase> {};

// The launch picks the design size by the frame's orientation (content scale 2 either way),
// and the screen ratio folds window / (320 x 568) below 1 on each axis. A landscape window, as
// on the desktop, gets a portrait frame of its height.
TEST_P(ScreenRatio, FollowsTheWindow) {
    const WindowCase& c = GetParam();
    GameHarness game({.windowPixels = c.framePixels});
    ASSERT_TRUE(game.launch());
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    EXPECT_FLOAT_EQ(window.width, c.window.width);
    // The height gets a tolerance because the landscape case has a fractional one, about 567.31
    // points.
    EXPECT_NEAR(window.height, c.window.height, 0.01);
    EXPECT_FLOAT_EQ(engine::Director::getInstance()->getContentScaleFactor(), 2.0f);
    const engine::Vec2 ratio = CommonFunction::scaleRatio();
    EXPECT_NEAR(ratio.x, c.ratioX, 1e-4);
    EXPECT_NEAR(ratio.y, c.ratioY, 1e-4);
}

// In the last case a portrait frame 640 pixels high would be 640 x 320 / 568 = 360.6 pixels wide.
// The expected values take a whole 361, so the design height is 320 x 640 / 361, slightly under
// 568, and the y ratio slightly under 1.
INSTANTIATE_TEST_SUITE_P(
    Windows, ScreenRatio,
    testing::Values(WindowCase{{640, 1136}, {320, 568}, 1, 1}, WindowCase{{640, 960}, {320, 480}, 1, 480.0f / 568},
                    WindowCase{{640, 1280}, {320, 640}, 1, 568.0f / 640},
                    WindowCase{{960, 640}, {320, 320.0f * 640 / 361}, 1, 320.0f * 640 / 361 / 568}));

// A front end that hands over a landscape frame as it is (an activity turned sideways) gets the
// landscape design: 480 x 320 points, content scale 2.
TEST(ScreenRatio, ALandscapeFrameGetsTheLandscapeDesign) {
    GameHarness game({.windowPixels = {960, 640}});
    engine::View* view = engine::Director::getInstance()->getOpenGLView();
    // The frame has to be replaced between building the harness and launching, because the launch
    // chooses the design size from the frame it finds.
    view->setFrameSize({960, 640});
    view->fitViewportInto({960, 640});
    ASSERT_TRUE(game.launch());
    EXPECT_EQ(engine::Director::getInstance()->getWinSize(), engine::Size(480, 320));
    EXPECT_FLOAT_EQ(engine::Director::getInstance()->getContentScaleFactor(), 2.0f);
    // The width of 480 is above 320, so its ratio is turned over to 320 / 480. The height of 320
    // is below 568 and is divided directly.
    EXPECT_NEAR(CommonFunction::scaleRatio().x, 320.0f / 480, 1e-4);
    EXPECT_NEAR(CommonFunction::scaleRatio().y, 320.0f / 568, 1e-4);
}

struct DensityCase {
    engine::Size windowPixels;
    std::string sheetFolder;  // "" for the plain sheets alone
    float pixelsPerPoint;
    // A case that leaves this out gets the harness's own default list, so the last two rows of the
    // table are the ones that restrict the sets.
    std::vector<std::string> sheetFolders = GameHarness::Options{}.sheetFolders;  // the sets there
};
void PrintTo(const DensityCase& c, std::ostream* out) { *out << c.windowPixels.width << "x" << c.windowPixels.height; }

class SheetDensityOfTheWindow : public testing::TestWithParam<DensityCase> {};

// The sheets follow the window's pixels per point (a landscape window counts its letterboxed
// frame), or without the plain set the least dense set there, and every picture keeps its size
// in points whatever sheet it comes from.
TEST_P(SheetDensityOfTheWindow, PicksTheSheetsAndKeepsTheSizesInPoints) {
    const DensityCase& c = GetParam();
    GameHarness game({.windowPixels = c.windowPixels, .sheetFolders = c.sheetFolders});
    ASSERT_TRUE(game.launch());
    std::vector<std::string> paths = {"stages", "fonts"};
    // The denser folder is expected between "fonts" and "images", and the vectors are compared in
    // order. For 1080 x 1920 the list is stages, fonts, images-4x, images, sounds.
    if (!c.sheetFolder.empty()) paths.push_back(c.sheetFolder);
    paths.insert(paths.end(), {"images", "sounds"});
    EXPECT_EQ(engine::FileUtils::getInstance()->getSearchPaths(), paths);
    for (const char* name : {"ending_header.png", "InApps_board.png", "stage_setting_board.png", "main_box_1.png",
                             "select_header_frame.png"}) {
        const engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
        // Stops the test at a missing frame, before the next line would dereference null.
        ASSERT_NE(frame, nullptr) << name;
        EXPECT_FLOAT_EQ(frame->getPixelsPerPoint(), c.pixelsPerPoint) << name;
    }
    // Needs no null check of its own, as the loop above has already asserted this name.
    const engine::SpriteFrame* button = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("main_box_1.png");
    EXPECT_EQ(button->getOriginalSize(), engine::Size(63, 63));
    // The same 63 point picture is 126 pixels wide at density 2, 189 at 3 and 252 at 4.
    EXPECT_EQ(button->getOriginalSizeInPixels(), engine::Size(63 * c.pixelsPerPoint, 63 * c.pixelsPerPoint));
}

INSTANTIATE_TEST_SUITE_P(Windows, SheetDensityOfTheWindow,
                         testing::Values(DensityCase{{640, 1136}, "", 2}, DensityCase{{656, 1136}, "", 2},
                                         DensityCase{{768, 1024}, "images-3x", 3},
                                         DensityCase{{960, 1704}, "images-3x", 3},
                                         DensityCase{{1080, 1920}, "images-4x", 4},
                                         DensityCase{{1440, 3200}, "images-4x", 4},
                                         DensityCase{{2560, 1440}, "images-3x", 3},
                                         // A browser that fetched one denser set shows it.
                                         DensityCase{{640, 1136}, "images-3x", 3, {"images-3x"}},
                                         DensityCase{{960, 1704}, "images-4x", 4, {"images-4x"}}));

TEST(Launch, SetsSearchPathsPreloadsSoundsAndLoadsEverySheet) {
    GameHarness game;
    ASSERT_TRUE(game.launch());
    EXPECT_EQ(engine::FileUtils::getInstance()->getSearchPaths(),
              (std::vector<std::string>{"stages", "fonts", "images", "sounds"}));
    EXPECT_EQ(operations(game.audio(), "preloadMusic"), std::vector<std::string>{"main_se_bgm.mp3"});
    // The order of the preloads is part of the check.
    EXPECT_EQ(operations(game.audio(), "preloadEffect"),
              (std::vector<std::string>{"main_se_btn.mp3", "main_se_clear.mp3", "main_se_game_miss.mp3",
                                        "main_se_miss.mp3", "main_se_tap.wav", "main_se_star.mp3"}));
    // One frame of each sheet.
    for (const char* frame : {"ending_header.png", "main_box_1.png", "select_header_frame.png"}) {
        EXPECT_TRUE(engine::SpriteFrameCache::getInstance()->hasSpriteFrame(frame)) << frame;
    }
    game.advance(0.1f);
    EXPECT_EQ(game.audio().currentMusic(), "main_se_bgm.mp3");
    EXPECT_TRUE(game.audio().isMusicPlaying());
}

TEST(Launch, StartsSilentWhenTheSoundIsOff) {
    GameHarness game;
    // Stored before the launch, so the game already finds the switch off when it would first start
    // the music.
    PrivateUserDefault::setSound(false);
    ASSERT_TRUE(game.launch());
    game.advance(0.1f);
    // Looks through the recorded events instead of the current state, so music that started and
    // stopped again would fail too.
    EXPECT_TRUE(operations(game.audio(), "playMusic").empty());
}

// Background pauses the music; the return resumes it only when the sound switch is on.
TEST(Lifecycle, ForegroundResumesMusicOnlyWithSoundOn) {
    for (const bool soundOn : {true, false}) {
        // A new harness for each pass keeps the resume count below to a single run.
        GameHarness game;
        ASSERT_TRUE(game.launch());
        game.advance(0.1f);
        // Without music playing here, the silence expected in the background would prove nothing.
        ASSERT_TRUE(game.audio().isMusicPlaying());
        engine::Application* app = engine::Application::getInstance();
        app->applicationDidEnterBackground();
        EXPECT_FALSE(engine::Director::getInstance()->isAnimating());
        EXPECT_FALSE(game.audio().isMusicPlaying());
        // The switch changes while the music is already paused, so the return has to go by its
        // value at that moment, not by the one from before the pause.
        PrivateUserDefault::setSound(soundOn);
        app->applicationWillEnterForeground();
        EXPECT_TRUE(engine::Director::getInstance()->isAnimating());
        EXPECT_EQ(game.audio().isMusicPlaying(), soundOn) << "sound " << soundOn;
        EXPECT_EQ(operations(game.audio(), "resumeMusic").size(), soundOn ? 1u : 0u);
    }
}

TEST(SoundGate, SilentWhileTheSwitchIsOff) {
    GameHarness game;
    ASSERT_TRUE(game.launch());
    game.advance(0.1f);
    // Drops the events of the launch, so the empty list expected below covers the two calls made
    // with the switch off. The playing state survives this, which the later check relies on.
    game.audio().clear();

    PrivateUserDefault::setSound(false);
    // An id of 0 means that no effect was started.
    EXPECT_EQ(CommonFunction::myEffectPlayWithFile("main_se_btn.mp3"), 0u);
    CommonFunction::myBackgroundMusicPlayWithFile("main_se_bgm.mp3", true);
    EXPECT_TRUE(game.audio().events().empty());
    // Music that was playing keeps playing.
    EXPECT_TRUE(game.audio().isMusicPlaying());

    // Turned on again in the same run, which shows that the switch is read at the time of the
    // call.
    PrivateUserDefault::setSound(true);
    EXPECT_NE(CommonFunction::myEffectPlayWithFile("main_se_btn.mp3"), 0u);
    EXPECT_EQ(game.audio().playedEffects(), std::vector<std::string>{"main_se_btn.mp3"});
}

TEST(RandInt, StaysWithinItsBounds) {
    struct Case {
        int low, high;
        std::set<int> expected;
    };
    // An ordinary range, a range of one value, and a range wholly below zero.
    const std::vector<Case> cases = {{2, 4, {2, 3, 4}}, {5, 5, {5}}, {-3, -1, {-3, -2, -1}}};
    uint32_t next = 0;
    // The unsigned product wraps at 32 bits, so successive draws jump across the whole range (0,
    // 2654435761, 1013904226) and 200 of them reach each expected value, the same way in every
    // run. The lambda refers to the local counter, so it must not stay installed after this test
    // returns.
    engine::Random::setSource([&next] { return next++ * 2654435761u; });
    for (const auto& c : cases) {
        std::set<int> seen;
        for (int k = 0; k < 200; ++k) seen.insert(CommonFunction::getRandInt(c.low, c.high));
        // Equal sets mean both that nothing fell outside the bounds and that no value within them,
        // ends included, was missed.
        EXPECT_EQ(seen, c.expected) << c.low << ".." << c.high;
    }
    // The extremes of the random source stay in range too.
    for (uint32_t value : {0u, 0xFFFFFFFFu}) {
        // The largest draw would expose a scaling that rounds up to one past the upper bound, here
        // 6.
        engine::Random::setSource([value] { return value; });
        const int r = CommonFunction::getRandInt(-5, 5);
        EXPECT_TRUE(r >= -5 && r <= 5) << r;
    }
    // The source is shared by the whole process, so the test's own must not carry over into later
    // tests.
    engine::Random::setSource({});
}

TEST(Launch, TwoHeadlessRunsDrawTheSameMap) {
    // The map's decorations are random; the headless runner's repeatable random source makes
    // a script give the same screens every time.
    auto mapAfterOneSecond = [] {
        // The harness lives for one call, so the second run starts anew instead of continuing the
        // first.
        GameHarness game;
        game.launch();
        game.advance(1.0f);
        return game.dumpJson();
    };
    const std::string first = mapAfterOneSecond();
    // Makes sure the dump really contains the map, since two dumps without it could also be equal.
    EXPECT_NE(first.find("select_back_1.png"), std::string::npos);
    EXPECT_EQ(mapAfterOneSecond(), first);
}

TEST(LanguageRule, OnlyJapaneseIsJapaneseAndItIsAskedEachTime) {
    for (const auto& [language, japanese] :
         std::vector<std::pair<std::string, bool>>{{"ja", true}, {"en", false}, {"zh", false}, {"fr", false}}) {
        // The language changes between calls in one process with "ja" first, so an answer
        // remembered from the first call would fail at "en".
        engine::Device::setLanguageOverride(language);
        EXPECT_EQ(CommonFunction::isJapanese(), japanese) << language;
    }
    engine::Device::setLanguageOverride("");
}
