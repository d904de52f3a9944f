// Sprite frames and sheets, sprites, labels, menu items and menu layout.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/MenuItemToggle.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextMeasurer.h"
#include "tests/engine/support/FreshDirector.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Tests sprites, labels and menus against real files in a temporary resource folder. Each test
// begins with a reset director, a content scale of 2, an empty frame cache and a log sink that
// collects lines in logLines. A test then either writes a plist and a picture header for the frame
// cache to load, or builds frames in memory with frame(), and checks sizes in points, visibility,
// positions and the log. The director, cache, log sink and file paths are shared by the whole
// process, so SetUp and TearDown must put them in a known state.
class SpriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetDirectorWithView();
        // Set after the director reset, so it applies to the director the test uses. Pixel sizes
        // are then twice the point sizes: an 80 x 60 pixel frame measures 40 x 30 points.
        Director::getInstance()->setContentScaleFactor(2);
        SpriteFrameCache::getInstance()->removeAllSpriteFrames();
        // The sink holds this fixture's pointer, so it must be removed before the fixture is
        // destroyed.
        Log::setSink([this](const std::string& line) { logLines.push_back(line); });
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        root = fs::temp_directory_path() / ("engine_sprite_test_" + std::to_string(::getpid()));
        fs::create_directories(root / "images");
        FileUtils::getInstance()->setResourceRoot(root.string());
        // Lets tests ask for "sheet.plist" by its bare name although the file is in the images
        // folder.
        FileUtils::getInstance()->setSearchPaths({"images"});
    }
    void TearDown() override {
        // Goes first, so that nothing logged by the rest of the teardown reaches this fixture.
        Log::setSink(nullptr);
        SpriteFrameCache::getInstance()->removeAllSpriteFrames();
        Director::getInstance()->setContentScaleFactor(1);
        Director::reset();
        fs::remove_all(root);
    }
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // next line reads it. An existing file is overwritten.
    void write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }
    // The start of a PNG file: enough for the frame cache, which reads only the picture's size.
    void writePngHeader(const fs::path& path, unsigned char width, unsigned char height) {
        // Each side is stored in a single byte, so a test picture can be at most 255 pixels wide
        // or high.
        const unsigned char header[] = {0x89, 'P', 'N', 'G', '\r',  '\n', 0x1A, '\n', 0,      0, 0, 13, 'I', 'H', 'D',
                                        'R',  0,   0,   0,   width, 0,    0,    0,    height, 8, 6, 0,  0,   0};
        // Binary mode stops platforms that translate line ends from changing the newline bytes in
        // the header.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(header), sizeof header);
    }
    // Makes an untrimmed, unrotated frame whose w and h are pixels. It is not put in the cache
    // here; a test that looks it up by name must add it.
    SpriteFrame* frame(const std::string& name, float w, float h) {
        return SpriteFrame::create(name, "/sheet.png", Rect(0, 0, w, h), false, Vec2::ZERO, Size(w, h));
    }
    // Counts lines, not occurrences: a line holding the text twice counts once.
    size_t linesMentioning(const std::string& text) const {
        size_t count = 0;
        for (const std::string& line : logLines) count += line.find(text) != std::string::npos;
        return count;
    }

    fs::path root;
    std::vector<std::string> logLines;
};

const char* kSheet = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
  <key>frames</key><dict>
    <key>button.png</key><dict>
      <key>frame</key><string>{{2,4},{120,60}}</string>
      <key>offset</key><string>{1,-1}</string>
      <key>rotated</key><true/>
      <key>sourceSize</key><string>{124,64}</string>
    </dict>
    <key>star.png</key><dict>
      <key>frame</key><string>{{130,4},{30,30}}</string>
      <key>offset</key><string>{0,0}</string>
      <key>rotated</key><false/>
      <key>sourceSize</key><string>{30,30}</string>
    </dict>
    <key>broken.png</key><dict>
      <key>frame</key><string>{{1,2},{3}}</string>
    </dict>
    <key>words.png</key><dict>
      <key>frame</key><string>{{1,2},{3,4}}</string>
      <key>offset</key><string>left</string>
    </dict>
  </dict>
  <key>metadata</key><dict>
    <key>textureFileName</key><string>sheet.png</string>
    <key>size</key><string>{256,256}</string>
  </dict>
</dict></plist>
)";

TEST_F(SpriteTest, SheetLoadsItsFramesAndSkipsMalformedOnes) {
    write(root / "images" / "sheet.plist", kSheet);
    writePngHeader(root / "images" / "sheet.png", 255, 255);
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    // Loading succeeds even though two of the four entries are bad; only those entries are
    // dropped.
    ASSERT_TRUE(cache->addSpriteFramesWithFile("sheet.plist"));
    EXPECT_EQ(cache->size(), 2u);
    SpriteFrame* button = cache->getSpriteFrameByName("button.png");
    ASSERT_NE(button, nullptr);
    // The rectangle is kept as written for a rotated frame, with width and height not swapped.
    EXPECT_EQ(button->getRectInPixels(), Rect(2, 4, 120, 60));
    EXPECT_TRUE(button->isRotated());
    EXPECT_EQ(button->getOffsetInPixels(), Vec2(1, -1));
    EXPECT_EQ(button->getOriginalSizeInPixels(), Size(124, 64));
    EXPECT_EQ(button->getOriginalSize(), Size(62, 32));
    // The sheet gives only a bare file name; the frame holds the full path of the picture beside
    // it.
    EXPECT_EQ(button->getTexturePath(), (root / "images" / "sheet.png").string());
    EXPECT_FALSE(cache->getSpriteFrameByName("star.png")->isRotated());
    EXPECT_EQ(linesMentioning("broken.png"), 1u);
    EXPECT_EQ(linesMentioning("words.png"), 1u);
}

// A sheet drawn denser than the content scale says so; its pictures keep their size in points.
TEST_F(SpriteTest, ASheetsOwnDensityGivesItsPicturesTheirSizeInPoints) {
    struct Case {
        const char* metadata;
        Size button;
        bool logged;
    };
    // The button's source size is 124 x 64 pixels. With no density the content scale of 2 gives 62
    // x 32 points, and a density of 4 gives 31 x 16. Zero or text is logged and falls back to the
    // content scale.
    for (const Case& c :
         {Case{"", Size(62, 32), false}, Case{"<key>pixelsPerPoint</key><integer>4</integer>", Size(31, 16), false},
          Case{"<key>pixelsPerPoint</key><real>0</real>", Size(62, 32), true},
          Case{"<key>pixelsPerPoint</key><string>dense</string>", Size(62, 32), true}}) {
        SCOPED_TRACE(c.metadata);
        std::string sheet = kSheet;
        // Replacing zero characters inserts the extra key just before the metadata's size key. The
        // frames use sourceSize, so the search cannot stop inside one of them.
        sheet.replace(sheet.find("<key>size</key>"), 0, c.metadata);
        write(root / "images" / "sheet.plist", sheet);
        writePngHeader(root / "images" / "sheet.png", 255, 255);
        // All cases share one fixture, so the frames and log lines of the previous case must go
        // before this one is measured.
        SpriteFrameCache::getInstance()->removeAllSpriteFrames();
        logLines.clear();
        ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist"));
        EXPECT_EQ(Sprite::createWithSpriteFrameName("button.png")->getContentSize(), c.button);
        EXPECT_EQ(linesMentioning("pixelsPerPoint"), c.logged ? 1u : 0u);
    }
}

// Frames a sheet places outside its 200 x 100 picture, or with an offset or size no picture
// has: each is skipped with a line naming it, and the sheet's sound frame is still read.
struct FrameOutside {
    // Also becomes the test's name suffix, so it must be unique and made of letters and digits.
    const char* name;
    const char* fields;
};
// GoogleTest finds this by argument type and prints the case name instead of the raw struct.
void PrintTo(const FrameOutside& c, std::ostream* out) { *out << c.name; }

// SpriteTest is already a test fixture, so only the parameter interface is added to it.
class FrameOutsideTest : public SpriteTest, public ::testing::WithParamInterface<FrameOutside> {};

TEST_P(FrameOutsideTest, IsSkippedWithALogLine) {
    // The good frame ends at 150 + 50 = 200 and 50 + 50 = 100, exactly on the picture's edges, so
    // a frame that touches the border must be accepted.
    const std::string sheet = std::string(R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>frames</key><dict>
  <key>good.png</key><dict><key>frame</key><string>{{150,50},{50,50}}</string></dict>
  <key>bad.png</key><dict>)") +
                              GetParam().fields + R"(</dict>
</dict><key>metadata</key><dict><key>textureFileName</key><string>sheet.png</string></dict></dict></plist>)";
    write(root / "images" / "sheet.plist", sheet);
    writePngHeader(root / "images" / "sheet.png", 200, 100);
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache->addSpriteFramesWithFile("sheet.plist"));
    EXPECT_TRUE(cache->hasSpriteFrame("good.png"));
    EXPECT_FALSE(cache->hasSpriteFrame("bad.png"));
    EXPECT_EQ(linesMentioning("bad.png"), 1u);
}

// PastTheBottom ends at 95 + 10 = 105, beyond 100. RotatedPastTheBottom would fit unrotated, but
// turned it takes 10 x 150 pixels and is too tall. The last two have a sound rectangle, so only
// the offset or source size can cause the skip.
INSTANTIATE_TEST_SUITE_P(
    Frames, FrameOutsideTest,
    ::testing::Values(
        FrameOutside{"FarToTheRight", "<key>frame</key><string>{{2147483000,0},{10,10}}</string>"},
        FrameOutside{"LeftOfThePicture", "<key>frame</key><string>{{-1,0},{10,10}}</string>"},
        FrameOutside{"PastTheBottom", "<key>frame</key><string>{{0,95},{10,10}}</string>"},
        FrameOutside{"RotatedPastTheBottom",
                     "<key>frame</key><string>{{0,0},{150,10}}</string><key>rotated</key><true/>"},
        FrameOutside{"NotANumber", "<key>frame</key><string>{{nan,0},{10,10}}</string>"},
        FrameOutside{"InfiniteSize", "<key>frame</key><string>{{0,0},{inf,10}}</string>"},
        FrameOutside{"HugeOffset",
                     "<key>frame</key><string>{{0,0},{10,10}}</string><key>offset</key><string>{3e9,0}</string>"},
        FrameOutside{
            "HugeSourceSize",
            "<key>frame</key><string>{{0,0},{10,10}}</string><key>sourceSize</key><string>{1e9,1e9}</string>"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpriteTest, MissingSheetOrTextureIsLoggedAndAddsNothing) {
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    EXPECT_FALSE(cache->addSpriteFramesWithFile("absent.plist"));
    EXPECT_EQ(linesMentioning("absent.plist"), 1u);
    write(root / "images" / "sheet.plist", kSheet);  // no sheet.png beside it
    EXPECT_FALSE(cache->addSpriteFramesWithFile("sheet.plist"));
    EXPECT_GE(linesMentioning("sheet.png"), 1u);
    write(root / "images" / "garbage.plist", "not a property list");
    EXPECT_FALSE(cache->addSpriteFramesWithFile("garbage.plist"));
    // The second sheet holds two sound frames, yet none may stay in the cache when its picture is
    // missing.
    EXPECT_EQ(cache->size(), 0u);
}

TEST_F(SpriteTest, SpriteSizeIsTheFramesOriginalSizeInPoints) {
    SpriteFrameCache::getInstance()->addSpriteFrame(frame("main_box_1.png", 80, 60), "main_box_1.png");
    Sprite* sprite = Sprite::createWithSpriteFrameName("main_box_1.png");
    EXPECT_EQ(sprite->getContentSize(), Size(40, 30));
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(sprite->getSpriteFrameName(), "main_box_1.png");
    EXPECT_EQ(sprite->getTypeName(), "Sprite");
    EXPECT_TRUE(logLines.empty());
}

TEST_F(SpriteTest, MissingFrameLogsOneLineAndGivesAPlaceholder) {
    Sprite* sprite = Sprite::createWithSpriteFrameName("nowhere.png");
    ASSERT_NE(sprite, nullptr);
    // A missing frame still yields a usable sprite, which keeps the requested name so the gap can
    // be traced.
    EXPECT_TRUE(sprite->getSpriteFrame()->isPlaceholder());
    EXPECT_EQ(sprite->getContentSize(), Size(32, 32));
    EXPECT_EQ(sprite->getSpriteFrameName(), "nowhere.png");
    // Compares the whole log, so any additional line fails the test too.
    EXPECT_EQ(logLines, (std::vector<std::string>{"Sprite: missing sprite frame 'nowhere.png'"}));
}

// Makes label sizes predictable: each byte is half the font size wide and the height is the font
// size plus 2. "12" at size 20 gives 2 * 20 / 2 = 20 by 22.
class FixedWidthMeasurer : public TextMeasurer {
public:
    Size measure(const std::string& text, const std::string& fontName, float fontSize) override {
        lastFont = fontName;
        return Size(static_cast<float>(text.size()) * fontSize / 2, fontSize + 2);
    }
    std::string lastFont;
};

TEST_F(SpriteTest, LabelSizeComesFromTheMeasurerAndChangesWithTheText) {
    FixedWidthMeasurer measurer;
    // The measurer is a local object, so it must be uninstalled before this test returns.
    TextMeasurer::install(&measurer);
    Label* label = Label::createWithSystemFont("12", "Arial", 20);
    EXPECT_EQ(label->getContentSize(), Size(20, 22));
    EXPECT_EQ(measurer.lastFont, "Arial");
    unsigned revision = label->getRevision();
    label->setString("1234");
    EXPECT_EQ(label->getContentSize(), Size(40, 22));
    EXPECT_NE(label->getRevision(), revision);
    revision = label->getRevision();
    // Setting the same text again must leave the revision alone; only a real change moves it.
    label->setString("1234");
    EXPECT_EQ(label->getRevision(), revision);
    label->setTextColor(Color4B(166, 166, 166, 255));
    EXPECT_EQ(label->getColor(), Color3B::GRAY);
    TextMeasurer::install(nullptr);

    // Without a measurer: an estimate, and one warning however many labels there are.
    Label* rough = Label::createWithSystemFont("abc\nde", "Arial", 10);
    Label::createWithSystemFont("x", "Arial", 10);
    // The longer line decides the width: three characters at 6 points each. The height is two
    // lines of 10.
    EXPECT_FLOAT_EQ(rough->getContentSize().width, 18);
    EXPECT_FLOAT_EQ(rough->getContentSize().height, 20);
    // Zero is accepted as well, so the test does not depend on whether the warning was already
    // given earlier in the process.
    EXPECT_LE(linesMentioning("measurer"), 1u);
}

TEST_F(SpriteTest, MenuItemSpriteShowsOnePictureForItsState) {
    auto* normal = Sprite::createWithSpriteFrame(frame("n", 100, 60));
    auto* pressed = Sprite::createWithSpriteFrame(frame("p", 100, 60));
    auto* disabled = Sprite::createWithSpriteFrame(frame("d", 100, 60));
    auto* item = MenuItemSprite::create(normal, pressed, disabled, [](Ref*) {});
    EXPECT_EQ(item->getContentSize(), Size(50, 30));
    EXPECT_EQ(normal->getBoundingBox(), Rect(0, 0, 50, 30)) << "pictures fill the item";
    // Reads the visibility in the order normal, pressed, disabled; exactly one may be true in each
    // state.
    auto shown = [&] { return std::vector<bool>{normal->isVisible(), pressed->isVisible(), disabled->isVisible()}; };
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, false}));
    item->selected();
    EXPECT_EQ(shown(), (std::vector<bool>{false, true, false}));
    item->unselected();
    item->setEnabled(false);
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, true}));
    int fired = 0;
    // Replaces the empty callback given at creation, so the count covers only the activations
    // below.
    item->setCallback([&](Ref*) { ++fired; });
    item->activate();
    EXPECT_EQ(fired, 0) << "a disabled item does not fire";
    item->setEnabled(true);
    item->activate();
    EXPECT_EQ(fired, 1);
}

TEST_F(SpriteTest, ToggleMovesToTheNextStateBeforeItsCallback) {
    auto makeItem = [&](const char* name) {
        return MenuItemSprite::create(Sprite::createWithSpriteFrame(frame(name, 60, 60)), nullptr, [](Ref*) {});
    };
    MenuItem* on = makeItem("on");
    MenuItem* off = makeItem("off");
    std::vector<unsigned> seen;
    // Declared before it is assigned because the callback captures the variable by reference and
    // reads it only when it fires.
    MenuItemToggle* toggle = nullptr;
    toggle = MenuItemToggle::createWithCallback([&](Ref*) { seen.push_back(toggle->getSelectedIndex()); }, {on, off});
    EXPECT_EQ(toggle->getSelectedItem(), on);
    // Only the selected item is a child of the toggle; the other one has no parent until its turn.
    EXPECT_EQ(toggle->getChildrenCount(), 1u);
    toggle->activate();
    toggle->activate();
    toggle->activate();
    // Starting from index 0, three activations give 1, 0, 1. Each value is read inside the
    // callback, so the index has already moved when it runs.
    EXPECT_EQ(seen, (std::vector<unsigned>{1, 0, 1}));
    EXPECT_EQ(toggle->getSelectedItem(), off);
    EXPECT_EQ(off->getParent(), toggle);
    EXPECT_EQ(on->getParent(), nullptr);
    toggle->setSelectedIndex(0);
    EXPECT_EQ(toggle->getSelectedItem(), on);
}

TEST_F(SpriteTest, MenuStacksItemsCentredOnItsOrigin) {
    auto makeItem = [&](float w, float h) {
        // Doubles the size because frames are in pixels, so w and h are the item's size in points.
        return MenuItemSprite::create(Sprite::createWithSpriteFrame(frame("i", w * 2, h * 2)), nullptr, [](Ref*) {});
    };
    MenuItem* a = makeItem(100, 40);
    MenuItem* b = makeItem(60, 20);
    MenuItem* c = makeItem(80, 30);
    // Scaled before the layout, so it counts as 40 x 15 in both directions.
    c->setScale(0.5f);
    Menu* menu = Menu::create(a, b, c);
    // The 640 x 1136 pixel view at two pixels per point.
    EXPECT_EQ(menu->getContentSize(), Size(320, 568));
    // Going down, a spans 47.5 to 7.5, b spans -2.5 to -22.5 and c spans -32.5 to -47.5. Each is
    // centred on x = 0, so its left edge is minus half its width.
    menu->alignItemsVerticallyWithPadding(10);
    // Heights 40 + 20 + 15 and two paddings: 95 in all, from y = 47.5 down to -47.5.
    EXPECT_EQ(a->getBoundingBox(), Rect(-50, 7.5f, 100, 40));
    EXPECT_EQ(b->getBoundingBox(), Rect(-30, -22.5f, 60, 20));
    EXPECT_EQ(c->getBoundingBox(), Rect(-20, -47.5f, 40, 15));

    // Replaces the vertical layout entirely. From the left, a spans -104 to -4, b spans 0 to 60
    // and c spans 64 to 104, each centred on y = 0.
    menu->alignItemsHorizontallyWithPadding(4);
    // Widths 100 + 60 + 40 and two paddings: 208, from x = -104 to 104.
    EXPECT_EQ(a->getBoundingBox(), Rect(-104, -20, 100, 40));
    EXPECT_EQ(b->getBoundingBox(), Rect(0, -10, 60, 20));
    EXPECT_EQ(c->getBoundingBox(), Rect(64, -7.5f, 40, 15));
}

}  // namespace
