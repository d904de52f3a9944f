// The headless runner in-process: a small app of its own, the real engine underneath.
#include <SDL_image.h>
#include <android/log.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/Clock.h"
#include "engine/platform/Log.h"
#include "engine/platform/UserDefault.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/runtime/View.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "headless/HeadlessRunner.h"

using namespace engine;

namespace {

// Just enough JSON to read a dump back: objects, arrays, strings, numbers, booleans.
struct Json {
    // A Json starts out as NUL, so a value that was never filled in and a literal null look the
    // same to a test.
    enum class Kind { OBJECT, ARRAY, STRING, NUMBER, BOOL, NUL } kind = Kind::NUL;
    std::map<std::string, Json> object;
    std::vector<Json> array;
    std::string text;
    double number = 0;
    bool boolean = false;

    // A missing key gives back one shared null value instead of throwing or inserting, so lookups
    // can be chained on a const Json. That null also reads as "", 0 and false: where one of these
    // is the expected value, ask has() first.
    const Json& operator[](const std::string& key) const {
        static const Json missing;
        auto found = object.find(key);
        return found == object.end() ? missing : found->second;
    }
    bool has(const std::string& key) const { return object.count(key) > 0; }
};

// A recursive descent reader: readValue() looks at the next character to pick the kind of value
// and calls itself for members and elements, and _at is the one cursor they all move forward.
class JsonReader {
public:
    // Only a reference to the text is kept, so the string must outlive the reader. In
    // JsonReader(run.dumpJson()).read() even a temporary string lasts until the end of the full
    // expression, and the returned Json owns its data.
    explicit JsonReader(const std::string& text) : _text(text) {}
    // Fails the test (and returns null) when the text is not one JSON value.
    Json read() {
        Json value = readValue();
        skipSpace();
        if (_at != _text.size()) fail("trailing text");
        return value;
    }

private:
    // ADD_FAILURE does not stop the parse, so the cursor is put at the end of the text. From there
    // take() finds nothing more, the loops stop and the nested calls return without an exception.
    void fail(const char* what) {
        ADD_FAILURE() << "bad JSON (" << what << ") at offset " << _at;
        _at = _text.size();
    }
    void skipSpace() {
        while (_at < _text.size() && std::isspace(static_cast<unsigned char>(_text[_at]))) ++_at;
    }
    // Consumes c only when it is the next character after white space, so callers can try one
    // alternative after another.
    bool take(char c) {
        skipSpace();
        if (_at < _text.size() && _text[_at] == c) {
            ++_at;
            return true;
        }
        return false;
    }
    // Skips no white space itself; readValue() has done so before. The word's end is not checked:
    // "trueish" is taken as true, and the "ish" left over then fails as trailing text or as an
    // unclosed object or array.
    bool takeWord(const std::string& word) {
        if (_text.compare(_at, word.size(), word) != 0) return false;
        _at += word.size();
        return true;
    }
    Json readValue() {
        Json value;
        skipSpace();
        if (take('{')) {
            value.kind = Json::Kind::OBJECT;
            if (take('}')) return value;
            // The empty object was handled above, so at least one member must follow. After a
            // comma the loop demands another key, so {"a":1,} fails with "expected a string". When
            // a key comes twice the later value replaces the earlier.
            do {
                skipSpace();
                std::string key = readString();
                if (!take(':')) fail("missing colon");
                value.object[key] = readValue();
            } while (take(','));
            if (!take('}')) fail("unclosed object");
        } else if (take('[')) {
            value.kind = Json::Kind::ARRAY;
            if (take(']')) return value;
            do value.array.push_back(readValue());
            while (take(','));
            if (!take(']')) fail("unclosed array");
        } else if (_at < _text.size() && _text[_at] == '"') {
            value.kind = Json::Kind::STRING;
            value.text = readString();
        } else if (takeWord("true") || takeWord("false")) {
            value.kind = Json::Kind::BOOL;
            // The cursor is just past the word here. Both words end in e, and the letter before it
            // tells them apart: u in "true", s in "false".
            value.boolean = _text[_at - 1] == 'e' && _text[_at - 2] == 'u';
        } else if (takeWord("null")) {
        } else {
            // Stays 0 when stod throws, so the cursor remains at the end of the text, where fail()
            // put it.
            size_t used = 0;
            value.kind = Json::Kind::NUMBER;
            try {
                value.number = std::stod(_text.substr(_at), &used);
            } catch (...) {
                fail("bad value");
            }
            _at += used;
        }
        return value;
    }
    // The cursor must be on the opening quote, as white space is not skipped here. It ends up
    // behind the closing quote, and the result has its escapes decoded.
    std::string readString() {
        std::string out;
        if (_at >= _text.size() || _text[_at] != '"') {
            fail("expected a string");
            return out;
        }
        for (++_at; _at < _text.size() && _text[_at] != '"'; ++_at) {
            char c = _text[_at];
            // JSON allows no unescaped characters below 0x20 in a string, so a newline the dump
            // forgot to escape is caught here. The cast keeps UTF-8 bytes from 0x80 up from
            // comparing as negative.
            if (static_cast<unsigned char>(c) < 0x20) fail("raw control character");
            if (c != '\\') {
                out += c;
                continue;
            }
            char escaped = _text[++_at];
            if (escaped == 'u') {
                out += static_cast<char>(std::stoi(_text.substr(_at + 1, 4), nullptr, 16));
                _at += 4;
            } else {
                // Quotes, backslashes and slashes stand for themselves after a backslash.
                out += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped == 'r' ? '\r' : escaped;
            }
        }
        ++_at;
        return out;
    }
    const std::string& _text;
    size_t _at = 0;
};

// Portrait at content scale 2, 320 points wide, like the game, showing whatever scene the
// test hands it.
class SceneApp : public Application {
public:
    explicit SceneApp(std::function<void(Scene*)> build) : _build(std::move(build)) {}
    bool applicationDidFinishLaunching() override {
        Director* director = Director::getInstance();
        director->setContentScaleFactor(2);
        director->getOpenGLView()->setDesignResolutionSize(320, 480, ResolutionPolicy::FIXED_WIDTH);
        Scene* scene = Scene::create();
        // The scene is filled before it is run, so the nodes are in place from its first frame on.
        _build(scene);
        director->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}

private:
    std::function<void(Scene*)> _build;
};

// Each process works in a directory named after its process id, so test processes running side by
// side do not share saves. It is removed before a test as well, in case an earlier run left one
// with the same id.
class HeadlessRunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        base = std::filesystem::temp_directory_path() / ("headless_runner_test_" + std::to_string(::getpid()));
        std::filesystem::remove_all(base);
    }
    void TearDown() override {
        // The runner goes first, since its save directory lies under base and it was launched with
        // the app that is destroyed later.
        runner.reset();
        std::filesystem::remove_all(base);
    }
    // Can be called several times in a test. Each call ends the previous run and invalidates the
    // reference returned for it.
    HeadlessRunner& start(std::function<void(Scene*)> build, const std::string& save = "save") {
        HeadlessRunner::Options options;
        options.assetRoot = TESSOLIN_ASSET_ROOT;
        options.saveDirectory = (base / save).string();
        options.language = "en";
        // Assigning alone would construct the new runner while the old one still exists. Resetting
        // first keeps it to one at a time, and the old app is replaced only once its runner is
        // gone.
        runner.reset();
        runner = std::make_unique<HeadlessRunner>(options);
        app = std::make_unique<SceneApp>(std::move(build));
        // ASSERT_TRUE would not compile here, because it returns without a value and this method
        // returns a reference.
        EXPECT_TRUE(runner->launch(*app));
        return *runner;
    }

    std::filesystem::path base;
    std::unique_ptr<HeadlessRunner> runner;
    std::unique_ptr<SceneApp> app;
};

TEST_F(HeadlessRunnerTest, DumpDescribesEveryNodeInDrawOrder) {
    Sprite* sprite = nullptr;
    HeadlessRunner& run = start([&](Scene* scene) {
        Layer* layer = Layer::create();
        scene->addChild(layer, 3, 1);
        // The quotes, newline, tab and backslash each need escaping in JSON, so the text only
        // comes back equal when the dump escapes them properly.
        Label* label = Label::createWithSystemFont("say \"hi\"\n\tback\\slash", "Arial", 12);
        label->setOpacity(200);
        layer->addChild(label, 2, 5);
        sprite = Sprite::createWithSpriteFrameName("ghost.png");
        sprite->setPosition(100, 50);
        sprite->setScale(2);
        sprite->setVisible(false);
        layer->addChild(sprite, -1, 3);
        auto* item = MenuItemSprite::create(Sprite::createWithSpriteFrameName("button.png"),
                                            Sprite::createWithSpriteFrameName("button.png"), nullptr);
        item->setEnabled(false);
        layer->addChild(Menu::create(item), 0, 4);
    });
    run.advance(HeadlessRunner::FRAME);

    Json root = JsonReader(run.dumpJson()).read();
    ASSERT_EQ(root["type"].text, "Scene");
    ASSERT_EQ(root["children"].array.size(), 1u);
    // The references from here on point into root, which has to stay alive as long as they are
    // used.
    const Json& layer = root["children"].array[0];
    EXPECT_EQ(layer["type"].text, "Layer");
    EXPECT_EQ(layer["tag"].number, 1);
    EXPECT_EQ(layer["z"].number, 3);
    const auto& children = layer["children"].array;
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[0]["type"].text, "Sprite");  // z -1, added second
    EXPECT_EQ(children[1]["type"].text, "Menu");    // z 0
    EXPECT_EQ(children[2]["type"].text, "Label");   // z 2, added first

    const Json& ghost = children[0];
    EXPECT_EQ(ghost["frame"].text, "ghost.png");
    EXPECT_FALSE(ghost["visible"].boolean);
    EXPECT_EQ(ghost["z"].number, -1);
    Rect box = sprite->getWorldBoundingBox();
    ASSERT_EQ(ghost["box"].array.size(), 4u);
    EXPECT_NEAR(ghost["box"].array[0].number, box.origin.x, 0.01);
    EXPECT_NEAR(ghost["box"].array[1].number, box.origin.y, 0.01);
    EXPECT_NEAR(ghost["box"].array[2].number, box.size.width, 0.01);
    EXPECT_NEAR(ghost["box"].array[3].number, box.size.height, 0.01);
    // Rules out an empty box, for which the comparison of the width above would say little.
    EXPECT_GT(box.size.width, 0);

    const Json& label = children[2];
    EXPECT_EQ(label["text"].text, "say \"hi\"\n\tback\\slash");
    EXPECT_EQ(label["opacity"].number, 200);
    EXPECT_TRUE(label["visible"].boolean);
    EXPECT_FALSE(label.has("frame"));
    EXPECT_FALSE(label.has("enabled"));

    const Json& item = children[1]["children"].array.at(0);
    EXPECT_EQ(item["type"].text, "MenuItemSprite");
    // Checked first because a missing key would also read as false.
    ASSERT_TRUE(item.has("enabled"));
    EXPECT_FALSE(item["enabled"].boolean);
}

// A dump is JSON whatever the positions: NaN once printed as nan and large numbers were cut.
TEST_F(HeadlessRunnerTest, DumpNumbersAreValidJsonWhole) {
    HeadlessRunner& run = start([&](Scene* scene) {
        Layer* far = Layer::create();
        // Both values are finite floats, the second close to the largest, about 3.4e38, so they
        // must come out as numbers in full.
        far->setPosition(1e31f, -3e38f);
        scene->addChild(far, 0, 1);
        Layer* lost = Layer::create();
        lost->setPosition(std::nanf(""), 0);
        scene->addChild(lost, 0, 2);
    });
    run.advance(HeadlessRunner::FRAME);

    Json root = JsonReader(run.dumpJson()).read();
    ASSERT_EQ(root["children"].array.size(), 2u);
    const Json& far = root["children"].array[0]["box"];
    ASSERT_EQ(far.array.size(), 4u);
    // Compared as a ratio: a float carries about seven digits, so at 1e31 an absolute tolerance
    // would mean nothing.
    EXPECT_NEAR(far.array[0].number / 1e31, 1.0, 1e-6);
    EXPECT_NEAR(far.array[1].number / -3e38, 1.0, 1e-6);
    const Json& lost = root["children"].array[1]["box"];
    ASSERT_EQ(lost.array.size(), 4u);
    // The kind is what matters here: stod also accepts a bare nan, so reading the dump without a
    // failure does not prove that null was written.
    EXPECT_EQ(lost.array[0].kind, Json::Kind::NUL);
}

TEST_F(HeadlessRunnerTest, VirtualWallClockFollowsTheFramesAndCanJump) {
    HeadlessRunner& run = start([](Scene*) {});
    const int64_t epoch = HeadlessRunner::Options().epoch;
    EXPECT_EQ(Clock::now(), epoch);
    // One frame short of a second at 60 frames a second, so the whole-second clock must not have
    // moved yet. The next frame completes the second.
    run.advance(59 * HeadlessRunner::FRAME);
    EXPECT_EQ(Clock::now(), epoch);
    run.advance(HeadlessRunner::FRAME);
    EXPECT_EQ(Clock::now(), epoch + 1);
    unsigned frames = Director::getInstance()->getTotalFrames();
    // Four half seconds are 120 frames and two more seconds, which makes epoch + 3.
    for (int i = 0; i < 4; ++i) run.advance(0.5f);
    EXPECT_EQ(Clock::now(), epoch + 3);
    EXPECT_EQ(Director::getInstance()->getTotalFrames() - frames, 120u);
    // The jump moves the clock alone: 3 + 600 gives epoch + 603, while the frame count stays at
    // 120.
    run.advanceClock(600);
    EXPECT_EQ(Clock::now(), epoch + 603);
    EXPECT_EQ(run.now(), epoch + 603);
    EXPECT_EQ(Director::getInstance()->getTotalFrames() - frames, 120u);
}

// One callback as it arrived: phase is B for began, M for moved or E for ended, and frame is the
// director's total at that moment.
struct SeenTouch {
    char phase;
    Vec2 location;
    unsigned frame;
};

TEST_F(HeadlessRunnerTest, TapsAndDragsReachListenersAtDesignPoints) {
    std::vector<SeenTouch> seen;
    HeadlessRunner& run = start([&](Scene* scene) {
        auto* listener = EventListenerTouchOneByOne::create();
        // Makes a callback for one phase. It is copied into the listener, because the scene
        // builder has returned by the time touches arrive, while seen belongs to the test body and
        // can be captured by reference.
        auto record = [&seen](char phase) {
            return [&seen, phase](Touch* touch) {
                seen.push_back({phase, touch->getLocation(), Director::getInstance()->getTotalFrames()});
            };
        };
        // Wrapped because this callback has to return a bool, true for taking the touch, which the
        // plain recorder does not do.
        listener->onTouchBegan = [record](Touch* touch) {
            record('B')(touch);
            return true;
        };
        listener->onTouchMoved = record('M');
        listener->onTouchEnded = record('E');
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, scene);
    });

    run.tap(Vec2(160, 100));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].phase, 'B');
    EXPECT_EQ(seen[1].phase, 'E');
    EXPECT_EQ(seen[0].location, Vec2(160, 100));
    EXPECT_EQ(seen[1].location, Vec2(160, 100));
    // A tap is spread over two frames: it begins in one and ends in the next.
    EXPECT_EQ(seen[1].frame, seen[0].frame + 1);

    seen.clear();
    run.drag(Vec2(10, 10), Vec2(110, 60), 0.5f);
    ASSERT_EQ(seen.size(), 32u);  // began, 30 moves (one a frame), ended
    EXPECT_EQ(seen.front().phase, 'B');
    EXPECT_EQ(seen.front().location, Vec2(10, 10));
    // Half a second is 30 moves, at indices 1 to 30, so index 15 is halfway: x = 10 + 100 / 2 = 60
    // and y = 10 + 50 / 2 = 35. The last move, at index 30, must hit the end point exactly.
    EXPECT_EQ(seen[15].phase, 'M');
    EXPECT_NEAR(seen[15].location.x, 60, 0.01);
    EXPECT_NEAR(seen[15].location.y, 35, 0.01);
    EXPECT_EQ(seen[30].location, Vec2(110, 60));
    EXPECT_EQ(seen.back().phase, 'E');
    EXPECT_EQ(seen.back().location, Vec2(110, 60));
    EXPECT_EQ(seen.back().frame - seen.front().frame, 30u);
}

TEST_F(HeadlessRunnerTest, CapturesEngineAndAndroidLogLines) {
    HeadlessRunner& run = start([](Scene*) {});
    log("counted %d", 5);
    __android_log_print(ANDROID_LOG_DEBUG, "NativeInterface", "Failed to find class of %s", "x/Y");
    const auto& lines = run.logLines();
    // Looks for the whole line anywhere in the list, so other lines may stand around it. The
    // Android line is kept as its tag, a colon and the message, without the priority.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "counted 5"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "NativeInterface: Failed to find class of x/Y"), lines.end());
}

TEST_F(HeadlessRunnerTest, EachRunKeepsItsSaveDataInItsOwnDirectory) {
    start([](Scene*) {}, "first/nested");
    UserDefault::getInstance()->setIntegerForKey("Tessolin_Probe", 7);
    EXPECT_TRUE(std::filesystem::exists(base / "first/nested/UserDefault.sqlite"));

    // A new run in another directory must not see the probe, and going back to the first directory
    // must find it again. That fails if the store keeps its old database open across runs.
    start([](Scene*) {}, "second");
    EXPECT_FALSE(UserDefault::getInstance()->hasKey("Tessolin_Probe"));
    start([](Scene*) {}, "first/nested");
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("Tessolin_Probe", 0), 7);
}

TEST_F(HeadlessRunnerTest, ShotWritesTheFrameAsPng) {
    // The layer is 160 by 568 points. At two pixels a point it fills the left 320 of 640 pixels
    // over the full height of 1136.
    HeadlessRunner& run =
        start([](Scene* scene) { scene->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 160, 568)); });
    run.advance(HeadlessRunner::FRAME);
    std::string path = (base / "frame.png").string();
    ASSERT_TRUE(run.shot(path));

    SDL_Surface* image = IMG_Load(path.c_str());
    ASSERT_NE(image, nullptr);
    // A PNG may load in another pixel layout. RGBA32 fixes the byte order in memory as red, green,
    // blue, alpha, so index 0 is red and index 1 green.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(image, SDL_PIXELFORMAT_RGBA32, 0);
    EXPECT_EQ(rgba->w, 640);
    EXPECT_EQ(rgba->h, 1136);
    // Rows are found through the pitch, as SDL may pad them. Pixel (100, 500) starts at 500 *
    // pitch + 400.
    auto pixel = [&](int x, int y) { return static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch + x * 4; };
    EXPECT_EQ(pixel(100, 500)[0], 255);  // left half red
    EXPECT_EQ(pixel(100, 500)[1], 0);
    EXPECT_EQ(pixel(500, 500)[0], 0);  // right half black
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(image);

    // A missing folder is not created; the call reports the failure by returning false.
    EXPECT_FALSE(run.shot((base / "no/such/dir/frame.png").string()));
}

}  // namespace
