// The renderer draws into a software canvas; the tests read its pixels back and compare them
// with where the engine's own transforms put each node.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/platform/Log.h"
#include "engine/platform/PixelFile.h"
#include "engine/render/SoftwareCanvas.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/View.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ScrollView.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/sdl/SystemFontMeasurer.h"

using namespace engine;

namespace {

// 200 x 200 pixels showing a 100 x 100 point design window: 2 pixels per point.
constexpr int CANVAS = 200;
constexpr float SCALE = 2;
constexpr int TOLERANCE = 6;

// The test picture: 20 x 10 pixels, left half white, right half green. Around it in the
// sheet, red, which must never show.
constexpr int PICTURE_W = 20, PICTURE_H = 10;
constexpr int SHEET = 32, FRAME_X = 5, FRAME_Y = 7;
const Color4B WHITE(255, 255, 255, 255), GREEN(0, 255, 0, 255), RED(255, 0, 0, 255);

Color4B picturePixel(int column, int /*row*/) { return column < PICTURE_W / 2 ? WHITE : GREEN; }

void putPixel(SDL_Surface* surface, int x, int y, Color4B c) {
    auto* row = static_cast<Uint8*>(surface->pixels) + y * surface->pitch;
    reinterpret_cast<Uint32*>(row)[x] = SDL_MapRGBA(surface->format, c.r, c.g, c.b, c.a);
}

// Pixels of the picture left fully transparent by a sheet with a hole: columns 8..11, rows
// 3..6 (row 0 at the top), around the line between white and green.
bool inHole(int column, int row) { return column >= 8 && column < 12 && row >= 3 && row < 7; }

// Writes a sheet holding the picture at (FRAME_X, FRAME_Y), stored turned 90 degrees
// clockwise when `rotated`, with a transparent hole in it when `hole`.
std::string writeSheet(const std::string& path, bool rotated, bool hole) {
    SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, SHEET, SHEET, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(sheet, nullptr, SDL_MapRGBA(sheet->format, RED.r, RED.g, RED.b, RED.a));
    for (int row = 0; row < PICTURE_H; ++row)
        for (int column = 0; column < PICTURE_W; ++column) {
            Color4B pixel = hole && inHole(column, row) ? Color4B(0, 0, 0, 0) : picturePixel(column, row);
            if (rotated)
                putPixel(sheet, FRAME_X + PICTURE_H - 1 - row, FRAME_Y + column, pixel);
            else
                putPixel(sheet, FRAME_X + column, FRAME_Y + row, pixel);
        }
    EXPECT_EQ(IMG_SavePNG(sheet, path.c_str()), 0);
    SDL_FreeSurface(sheet);
    return path;
}

::testing::AssertionResult near(Color4B actual, Color4B expected) {
    if (std::abs(actual.r - expected.r) <= TOLERANCE && std::abs(actual.g - expected.g) <= TOLERANCE &&
        std::abs(actual.b - expected.b) <= TOLERANCE)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << int(actual.r) << ", " << int(actual.g) << ", " << int(actual.b)
                                         << "), expected (" << int(expected.r) << ", " << int(expected.g) << ", "
                                         << int(expected.b) << ")";
}

bool isBlack(Color4B c) { return c.r <= TOLERANCE && c.g <= TOLERANCE && c.b <= TOLERANCE; }

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::reset();
        View* view = View::create("render test", Size(CANVAS, CANVAS));
        view->setDesignResolutionSize(CANVAS / SCALE, CANVAS / SCALE, ResolutionPolicy::FIXED_WIDTH);
        Director::getInstance()->setOpenGLView(view);
        Director::getInstance()->setContentScaleFactor(SCALE);
        static SystemFontMeasurer measurer;
        TextMeasurer::install(&measurer);
        scene = Scene::create();
        scene->retain();
        directory = std::filesystem::temp_directory_path() / ("render_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(directory);
    }
    void TearDown() override {
        scene->release();
        Director::reset();
        std::filesystem::remove_all(directory);
    }

    // The canvas pixel under a point of a node.
    Color4B pixelUnder(const Node* node, Vec2 nodePoint) {
        Vec2 world = node->convertToWorldSpace(nodePoint);
        return canvas.pixelAt(static_cast<int>(std::floor(world.x * SCALE)),
                              static_cast<int>(std::floor(CANVAS - world.y * SCALE)));
    }

    Sprite* pictureSprite(const std::string& name, bool rotated, bool hole = false) {
        std::string texture = writeSheet(sheetPath(name), rotated, hole);
        SpriteFrame* frame = SpriteFrame::create(name, texture, Rect(FRAME_X, FRAME_Y, PICTURE_W, PICTURE_H), rotated,
                                                 Vec2::ZERO, Size(PICTURE_W, PICTURE_H));
        SpriteFrameCache::getInstance()->addSpriteFrame(frame, name);
        return Sprite::createWithSpriteFrameName(name);
    }

    std::string sheetPath(const std::string& pictureName) const {
        return (directory / (pictureName + ".png")).string();
    }

    // A solid red square from the red corner of the picture's sheet, 20 points wide, centred on
    // (50, 50): pixels 80..120 each way.
    Sprite* redSquare(const std::string& pictureName) {
        SpriteFrame* frame =
            SpriteFrame::create("red", sheetPath(pictureName), Rect(0, 0, 4, 4), false, Vec2::ZERO, Size(4, 4));
        Sprite* red = Sprite::createWithSpriteFrame(frame);
        red->setScale(10);
        red->setPosition(50, 50);
        return red;
    }

    // The picture scaled to 40 x 40 points centred on (50, 50), over the red square.
    Sprite* coverOverRed(const std::string& name, bool rotated, bool hole) {
        Sprite* cover = pictureSprite(name, rotated, hole);
        cover->setScale(4, 8);
        cover->setPosition(50, 50);
        scene->addChild(redSquare(name));
        scene->addChild(cover);
        return cover;
    }

    int redPixels() const {
        int count = 0;
        for (int y = 0; y < CANVAS; ++y)
            for (int x = 0; x < CANVAS; ++x) count += canvas.pixelAt(x, y) == RED;
        return count;
    }

    Scene* scene = nullptr;
    std::filesystem::path directory;
    SoftwareCanvas canvas{Size(CANVAS, CANVAS)};
};

struct SpriteCase {
    const char* name;
    bool rotatedFrame;
    bool flippedX;
    float rotation;
    Vec2 position;
};
void PrintTo(const SpriteCase& c, std::ostream* out) { *out << c.name; }

class SpriteTransformTest : public RenderTest, public ::testing::WithParamInterface<SpriteCase> {};

TEST_P(SpriteTransformTest, TintedHalfTransparentSpriteLandsWhereItsWorldTransformSays) {
    const SpriteCase& c = GetParam();
    Sprite* sprite = pictureSprite(c.name, c.rotatedFrame);
    ASSERT_NE(sprite, nullptr);
    sprite->setFlippedX(c.flippedX);
    sprite->setPosition(c.position);
    sprite->setScale(3.0f, 2.0f);
    sprite->setRotation(c.rotation);
    sprite->setColor(Color3B(255, 128, 64));
    sprite->setOpacity(128);
    Node* holder = Node::create();
    holder->setPosition(4, 6);
    holder->addChild(sprite);
    scene->addChild(holder);
    canvas.draw(scene);

    // Half of the tint over black: white shows as (128, 64, 32), green as (0, 64, 0).
    Color4B tintedWhite(128, 64, 32, 255), tintedGreen(0, 64, 0, 255);
    Color4B left = c.flippedX ? tintedGreen : tintedWhite, right = c.flippedX ? tintedWhite : tintedGreen;
    // The picture is 10 x 5 points; sample each half in the middle, near the corners and next to
    // the line between the halves.
    for (Vec2 point : {Vec2(2.5f, 2.5f), Vec2(1, 1), Vec2(1, 4), Vec2(4.5f, 2.5f)})
        EXPECT_TRUE(near(pixelUnder(sprite, point), left)) << point.x << ", " << point.y;
    for (Vec2 point : {Vec2(7.5f, 2.5f), Vec2(9, 1), Vec2(9, 4), Vec2(5.5f, 2.5f)})
        EXPECT_TRUE(near(pixelUnder(sprite, point), right)) << point.x << ", " << point.y;
    for (Vec2 outside : {Vec2(-1.5f, 2.5f), Vec2(11.5f, 2.5f), Vec2(5, -1.5f), Vec2(5, 6.5f)})
        EXPECT_TRUE(isBlack(pixelUnder(sprite, outside))) << outside.x << ", " << outside.y;
}

INSTANTIATE_TEST_SUITE_P(Frames, SpriteTransformTest,
                         ::testing::Values(SpriteCase{"plain.png", false, false, 30, Vec2(50, 45)},
                                           SpriteCase{"rotated.png", true, false, 30, Vec2(50, 45)},
                                           SpriteCase{"flipped.png", false, true, 30, Vec2(50, 45)},
                                           SpriteCase{"rotated_flipped.png", true, true, 30, Vec2(50, 45)},
                                           // Upright: SDL's software renderer must not copy it as a plain rectangle.
                                           SpriteCase{"rotated_upright.png", true, false, 0, Vec2(50, 45)},
                                           // Hangs over the left edge: drawn cut to the canvas.
                                           SpriteCase{"over_edge.png", false, false, 0, Vec2(9, 45)},
                                           SpriteCase{"over_edge_turned_frame.png", true, true, 180, Vec2(9, 45)}),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             return name.substr(0, name.find('.'));
                         });

// The lit pixels of the canvas: their bounding rectangle in pixels, y down.
struct LitArea {
    int count = 0;
    int left = CANVAS, top = CANVAS, right = -1, bottom = -1;
};

LitArea litArea(const SoftwareCanvas& canvas) {
    LitArea area;
    for (int y = 0; y < CANVAS; ++y)
        for (int x = 0; x < CANVAS; ++x) {
            if (isBlack(canvas.pixelAt(x, y))) continue;
            ++area.count;
            area.left = std::min(area.left, x);
            area.right = std::max(area.right, x);
            area.top = std::min(area.top, y);
            area.bottom = std::max(area.bottom, y);
        }
    return area;
}

struct CoverCase {
    const char* name;
    bool rotatedFrame;
    float rotation;
};
void PrintTo(const CoverCase& c, std::ostream* out) { *out << c.name; }

class OpaqueCoverTest : public RenderTest, public ::testing::WithParamInterface<CoverCase> {};

TEST_P(OpaqueCoverTest, HidesTheSpriteBehindItWithThePixelsUnchanged) {
    const CoverCase& c = GetParam();
    Sprite* cover = coverOverRed(c.name, c.rotatedFrame, false);
    cover->setRotation(c.rotation);
    canvas.draw(scene);

    EXPECT_EQ(canvas.renderer().lastQuads(), 1u);
    EXPECT_EQ(redPixels(), 0);
    // The picture is 10 x 5 points: white on the left half, green on the right, exactly.
    for (Vec2 point : {Vec2(1, 1), Vec2(2.5f, 2.5f), Vec2(4.5f, 4)})
        EXPECT_EQ(pixelUnder(cover, point), WHITE) << point.x << ", " << point.y;
    for (Vec2 point : {Vec2(5.5f, 1), Vec2(7.5f, 2.5f), Vec2(9, 4)})
        EXPECT_EQ(pixelUnder(cover, point), GREEN) << point.x << ", " << point.y;
    LitArea lit = litArea(canvas);
    EXPECT_EQ(lit.count, 80 * 80);
}

INSTANTIATE_TEST_SUITE_P(Covers, OpaqueCoverTest,
                         ::testing::Values(CoverCase{"upright.png", false, 0}, CoverCase{"turned_frame.png", true, 0},
                                           CoverCase{"turned_node.png", false, 90}),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             return name.substr(0, name.find('.'));
                         });

// A tinted, faded fill inside two tinted, faded holders shows exactly as a fill at the scene's
// top with the colour and opacity that the node itself reports as displayed.
TEST_F(RenderTest, NestedTintsAndOpacitiesShowAsTheNodeReportsThem) {
    Node* outer = Node::create();
    outer->setColor(Color3B(200, 120, 255));
    outer->setOpacity(230);
    Node* middle = Node::create();
    middle->setColor(Color3B(255, 77, 140));
    middle->setOpacity(190);
    LayerColor* inner = LayerColor::create(Color4B(180, 255, 99, 201), 40, 40);
    middle->addChild(inner);
    outer->addChild(middle);
    scene->addChild(outer);
    canvas.draw(scene);
    const Color4B nested = canvas.pixelAt(40, 160);

    const Color3B shown = inner->getDisplayedColor();
    outer->removeFromParent();
    scene->addChild(LayerColor::create(Color4B(shown.r, shown.g, shown.b, inner->getDisplayedOpacity()), 40, 40));
    canvas.draw(scene);
    EXPECT_EQ(nested, canvas.pixelAt(40, 160));
    EXPECT_FALSE(isBlack(nested));
}

TEST_F(RenderTest, HalfTransparentCoverLetsTheSpriteBehindShow) {
    Sprite* cover = coverOverRed("faded.png", false, false);
    cover->setOpacity(128);
    canvas.draw(scene);

    EXPECT_EQ(canvas.renderer().lastQuads(), 2u);
    // Half green over red.
    EXPECT_TRUE(near(pixelUnder(cover, Vec2(5.5f, 2.5f)), Color4B(127, 128, 0, 255)));
}

TEST_F(RenderTest, CoverWithTransparentPixelsLetsTheSpriteBehindShowThroughThem) {
    Sprite* cover = coverOverRed("holed.png", false, true);
    canvas.draw(scene);

    EXPECT_EQ(canvas.renderer().lastQuads(), 2u);
    // The hole: picture columns 8..11, rows 3..6.
    EXPECT_EQ(pixelUnder(cover, Vec2(5, 2.5f)), RED);
    EXPECT_EQ(pixelUnder(cover, Vec2(2.5f, 2.5f)), WHITE);
    EXPECT_EQ(pixelUnder(cover, Vec2(7.5f, 2.5f)), GREEN);
}

TEST_F(RenderTest, CoverClippedByAScrollViewHidesOnlyWhatIsInsideTheClip) {
    Sprite* cover = pictureSprite("clipped.png", false);
    cover->setScale(4, 8);
    cover->setPosition(50, 50);
    // The view shows design points y 50..100: the lower half of the red square stays in sight.
    Node* container = Node::create();
    container->addChild(cover);
    ScrollView* view = ScrollView::create(Size(100, 50), container);
    view->setPosition(0, 50);
    view->setContentOffset(Vec2(0, -50));
    scene->addChild(redSquare("clipped.png"));
    scene->addChild(view);
    canvas.draw(scene);

    EXPECT_EQ(canvas.renderer().lastQuads(), 2u);
    EXPECT_EQ(redPixels(), 40 * 20);
    EXPECT_EQ(canvas.pixelAt(100, 110), RED);
    EXPECT_EQ(canvas.pixelAt(90, 90), WHITE);
}

TEST_F(RenderTest, CoverThatFallsShortOfAnEdgeLetsTheSpriteBehindShow) {
    Sprite* cover = coverOverRed("short.png", false, false);
    // Left edge at x 40.75 points (pixel 81.5): red keeps pixel column 80.
    cover->setScale(3.95f, 8);
    cover->setAnchorPoint(Vec2(0, 0.5f));
    cover->setPosition(40.75f, 50);
    canvas.draw(scene);

    EXPECT_EQ(canvas.renderer().lastQuads(), 2u);
    EXPECT_EQ(canvas.pixelAt(80, 100), RED);
}

TEST_F(RenderTest, TransparentPixelsShowWhatIsBehindNextToOpaqueQuadsOfTheSameSheet) {
    // Blue behind a holed picture, then an opaque red square from the same sheet: the picture
    // blends though the square of its sheet does not.
    scene->addChild(LayerColor::create(Color4B(0, 0, 255, 255), 100, 100));
    Sprite* holed = pictureSprite("same_sheet.png", false, true);
    holed->setScale(4, 8);
    holed->setPosition(50, 70);
    scene->addChild(holed);
    Sprite* red = redSquare("same_sheet.png");
    red->setPosition(50, 20);
    scene->addChild(red);
    canvas.draw(scene);

    EXPECT_EQ(canvas.renderer().lastDrawCalls(), 3u);
    EXPECT_EQ(pixelUnder(holed, Vec2(5, 2.5f)), Color4B(0, 0, 255, 255));
    EXPECT_EQ(pixelUnder(holed, Vec2(2.5f, 2.5f)), WHITE);
    EXPECT_EQ(pixelUnder(red, Vec2(1, 1)), RED);
}

// Solid blocks laid edge to edge at a scale that puts their sides inside pixels, each
// reaching 0.2 points over the next, as the board's joined blocks are: the blue behind them
// must not show between any two, whichever way the frame is drawn.
TEST_F(RenderTest, OverlappingBlocksAtAFractionalScaleLeaveNoSeamBetweenThem) {
    constexpr int ROWS = 6, COLUMNS = 12;
    constexpr float BLOCK = 5 * 1.37f, STEP = BLOCK - 0.2f, LEFT = 3.1f, BOTTOM = 7.3f;
    const Color4B blue(0, 0, 255, 255);
    writeSheet(sheetPath("blocks.png"), false, false);
    // The green half of the picture: 10 x 10 pixels, 5 x 5 points.
    SpriteFrame* frame =
        SpriteFrame::create("green block", sheetPath("blocks.png"), Rect(FRAME_X + PICTURE_W / 2, FRAME_Y, 10, 10),
                            false, Vec2::ZERO, Size(10, 10));
    scene->addChild(LayerColor::create(blue, 100, 100));
    for (int row = 0; row < ROWS; ++row)
        for (int column = 0; column < COLUMNS; ++column) {
            Sprite* block = Sprite::createWithSpriteFrame(frame);
            block->setScale(1.37f);
            block->setAnchorPoint(Vec2::ZERO);
            block->setPosition(LEFT + column * STEP, BOTTOM + row * STEP);
            scene->addChild(block);
        }
    int left = static_cast<int>(std::ceil(LEFT * SCALE));
    int right = static_cast<int>(std::floor((LEFT + (COLUMNS - 1) * STEP + BLOCK) * SCALE));
    int top = static_cast<int>(std::ceil(CANVAS - (BOTTOM + (ROWS - 1) * STEP + BLOCK) * SCALE));
    int bottom = static_cast<int>(std::floor(CANVAS - BOTTOM * SCALE));

    for (auto drawing : {SceneRenderer::Drawing::FAST, SceneRenderer::Drawing::REFERENCE}) {
        SoftwareCanvas drawn(Size(CANVAS, CANVAS), drawing);
        drawn.draw(scene);
        int seams = 0, firstX = -1, firstY = -1;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                if (near(drawn.pixelAt(x, y), GREEN)) continue;
                if (seams++ == 0) firstX = x, firstY = y;
            }
        EXPECT_EQ(seams, 0) << "first at (" << firstX << ", " << firstY << "), drawing "
                            << (drawing == SceneRenderer::Drawing::FAST ? "fast" : "reference");
    }
}

TEST_F(RenderTest, LabelPixelsAppearInsideItsBoxAndFollowItsText) {
    Label* label = Label::createWithSystemFont("Hello 123", "Arial", 12);
    label->setPosition(50, 50);
    label->setTextColor(Color4B(255, 0, 0, 255));
    scene->addChild(label);
    canvas.draw(scene);

    Rect box = label->getWorldBoundingBox();
    LitArea lit = litArea(canvas);
    ASSERT_GT(lit.count, 50);
    EXPECT_GE(lit.left, std::floor(box.getMinX() * SCALE) - 1);
    EXPECT_LE(lit.right, std::ceil(box.getMaxX() * SCALE) + 1);
    EXPECT_GE(lit.top, std::floor(CANVAS - box.getMaxY() * SCALE) - 1);
    EXPECT_LE(lit.bottom, std::ceil(CANVAS - box.getMinY() * SCALE) + 1);
    // The text nearly fills its box from side to side.
    EXPECT_GT(lit.right - lit.left, box.size.width * SCALE * 0.8);
    // Red text: every lit pixel is a shade of red, the strokes full red.
    int reddest = 0;
    for (int y = lit.top; y <= lit.bottom; ++y)
        for (int x = lit.left; x <= lit.right; ++x) {
            Color4B c = canvas.pixelAt(x, y);
            reddest = std::max<int>(reddest, c.r);
            ASSERT_TRUE(c.g <= TOLERANCE && c.b <= TOLERANCE) << x << ", " << y;
        }
    EXPECT_GE(reddest, 240);

    label->setString("Hi");
    canvas.draw(scene);
    LitArea shorter = litArea(canvas);
    EXPECT_LT(shorter.right - shorter.left, (lit.right - lit.left) / 2);
    EXPECT_GE(shorter.left, std::floor(label->getWorldBoundingBox().getMinX() * SCALE) - 1);
}

TEST_F(RenderTest, ScrollViewClipsItsChildrenToTheViewRectangle) {
    Node* container = Node::create();
    LayerColor* content = LayerColor::create(Color4B(255, 255, 255, 255), 100, 100);
    container->addChild(content);
    ScrollView* view = ScrollView::create(Size(40, 30), container);
    view->setPosition(20, 10);
    view->setContentOffset(Vec2(-20, -20));
    scene->addChild(view);
    canvas.draw(scene);

    // The view covers design points x 20..60, y 10..40: pixels x 40..120, y 120..180.
    EXPECT_TRUE(near(canvas.pixelAt(41, 121), WHITE));
    EXPECT_TRUE(near(canvas.pixelAt(118, 178), WHITE));
    EXPECT_TRUE(isBlack(canvas.pixelAt(38, 150)));
    EXPECT_TRUE(isBlack(canvas.pixelAt(122, 150)));
    EXPECT_TRUE(isBlack(canvas.pixelAt(80, 118)));
    EXPECT_TRUE(isBlack(canvas.pixelAt(80, 182)));
    LitArea lit = litArea(canvas);
    EXPECT_EQ(lit.count, 80 * 60);
}

TEST_F(RenderTest, ChildrenDrawInZOrderAroundTheirParentAndHiddenSubtreesAreSkipped) {
    // Parent white (colour cascades to the children) over x 10..50; a green child below it
    // (z -1) and a blue one above (z 1), placed so that each shows where the others do not.
    LayerColor* parent = LayerColor::create(Color4B(255, 255, 255, 255), 40, 20);
    parent->setPosition(10, 10);
    LayerColor* below = LayerColor::create(Color4B(0, 255, 0, 255), 40, 20);
    below->setPosition(20, 0);
    LayerColor* above = LayerColor::create(Color4B(0, 0, 255, 255), 10, 20);
    above->setPosition(0, 0);
    parent->addChild(above, 1);
    parent->addChild(below, -1);
    scene->addChild(parent);
    LayerColor* hidden = LayerColor::create(Color4B(255, 255, 255, 255), 20, 20);
    hidden->setPosition(70, 70);
    hidden->setVisible(false);
    LayerColor* insideHidden = LayerColor::create(Color4B(255, 255, 255, 255), 20, 20);
    hidden->addChild(insideHidden);
    scene->addChild(hidden);
    canvas.draw(scene);

    auto at = [&](float x, float y) { return canvas.pixelAt(int(x * SCALE), int(CANVAS - y * SCALE)); };
    EXPECT_TRUE(near(at(15, 20), Color4B(0, 0, 255, 255)));  // above covers the parent
    EXPECT_TRUE(near(at(35, 20), WHITE));                    // parent covers below
    EXPECT_TRUE(near(at(55, 20), Color4B(0, 255, 0, 255)));  // below alone
    EXPECT_TRUE(isBlack(at(80, 80)));
}

TEST_F(RenderTest, QuadsOfOneTextureGoOutInOneDrawCall) {
    Sprite* first = pictureSprite("grid.png", false);
    scene->addChild(first);
    for (int i = 1; i < 144; ++i) {
        Sprite* block = Sprite::createWithSpriteFrameName("grid.png");
        block->setPosition((i % 12) * 8.0f, (i / 12) * 8.0f);
        scene->addChild(block);
    }
    canvas.draw(scene);
    EXPECT_EQ(canvas.renderer().lastDrawCalls(), 1u);

    // A label in the middle of the grid splits it: grid, text, grid. (A new canvas: one that
    // drew the grid before copies its pictures from composites, one call each.)
    scene->addChild(Label::createWithSystemFont("7", "Arial", 10), 0);
    for (int i = 0; i < 3; ++i) scene->addChild(Sprite::createWithSpriteFrameName("grid.png"));
    SoftwareCanvas fresh{Size(CANVAS, CANVAS)};
    fresh.draw(scene);
    EXPECT_EQ(fresh.renderer().lastDrawCalls(), 3u);
}

TEST_F(RenderTest, MissingPicturesShowAMagentaPlaceholderInstead) {
    Sprite* unknownFrame = Sprite::createWithSpriteFrameName("no_such_frame.png");
    ASSERT_NE(unknownFrame, nullptr);
    unknownFrame->setPosition(25, 50);
    SpriteFrame* lost = SpriteFrame::create("lost.png", (directory / "lost.png").string(), Rect(0, 0, 40, 40), false,
                                            Vec2::ZERO, Size(40, 40));
    Sprite* missingTexture = Sprite::createWithSpriteFrame(lost);
    ASSERT_NE(missingTexture, nullptr);
    missingTexture->setPosition(75, 50);
    scene->addChild(unknownFrame);
    scene->addChild(missingTexture);
    canvas.draw(scene);

    for (Sprite* sprite : {unknownFrame, missingTexture}) {
        Rect box = sprite->getWorldBoundingBox();
        Vec2 nearCorner(box.getMidX() - 5, box.getMidY());
        Color4B c = canvas.pixelAt(int(nearCorner.x * SCALE), int(CANVAS - nearCorner.y * SCALE));
        EXPECT_TRUE(near(c, Color4B(255, 0, 255, 255))) << sprite->getSpriteFrameName();
    }
}

// Pictures too large to decode: a real one wider than any side may be, and a header (the
// rest of the file missing, as in a small crafted file) declaring more pixels than may be
// decoded. Each is refused before decoding with a line naming its size, and nothing of it is
// drawn.
struct HugePicture {
    const char* name;
    int width, height;
    bool wholeFile;
    bool pixelFile = false;  // the header of the pixels the browser page writes, not a PNG's
};
void PrintTo(const HugePicture& c, std::ostream* out) { *out << c.name; }

void writePngHeader(const std::string& path, uint32_t width, uint32_t height) {
    std::string header("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16);
    for (uint32_t side : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) header += static_cast<char>(side >> shift);
    header += std::string("\x08\x06\0\0\0", 5);
    std::ofstream(path, std::ios::binary) << header;
}

void writePixelFileHeader(const std::string& path, uint32_t width, uint32_t height) {
    std::string header(engine::PixelFile::MAGIC, engine::PixelFile::MAGIC_BYTES);
    for (uint32_t side : {width, height})
        for (int shift = 0; shift <= 24; shift += 8) header += static_cast<char>(side >> shift);
    std::ofstream(path, std::ios::binary) << header;
}

class HugePictureTest : public RenderTest, public ::testing::WithParamInterface<HugePicture> {};

TEST_P(HugePictureTest, IsRefusedBeforeDecodingWithALogLine) {
    const HugePicture& c = GetParam();
    const std::string path = (directory / "huge.png").string();
    if (c.wholeFile) {
        SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, c.width, c.height, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(picture, nullptr, SDL_MapRGBA(picture->format, 0, 255, 0, 255));
        ASSERT_EQ(IMG_SavePNG(picture, path.c_str()), 0);
        SDL_FreeSurface(picture);
    } else if (c.pixelFile) {
        writePixelFileHeader(path, c.width, c.height);
    } else {
        writePngHeader(path, c.width, c.height);
    }
    std::vector<std::string> lines;
    Log::setSink([&lines](const std::string& line) { lines.push_back(line); });
    SpriteFrame* frame = SpriteFrame::create("huge.png", path, Rect(0, 0, 40, 1), false, Vec2::ZERO, Size(40, 1));
    Sprite* sprite = Sprite::createWithSpriteFrame(frame);
    sprite->setScale(1, 40);
    sprite->setPosition(50, 50);
    scene->addChild(sprite);
    canvas.draw(scene);
    Log::setSink(nullptr);

    EXPECT_FALSE(near(canvas.pixelAt(CANVAS / 2, CANVAS / 2), GREEN)) << "drawn from the picture";
    const std::string size = std::to_string(c.width) + " x " + std::to_string(c.height);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(size), std::string::npos) << lines[0];
}

INSTANTIATE_TEST_SUITE_P(Pictures, HugePictureTest,
                         ::testing::Values(HugePicture{"WiderThanASideMayBe", 9000, 1, true},
                                           HugePicture{"MoreBytesThanMayBeDecoded", 8000, 8000, false},
                                           HugePicture{"ThirtyThousandSquare", 30000, 30000, false},
                                           HugePicture{"PixelsWiderThanASideMayBe", 9000, 1, false, true},
                                           HugePicture{"PixelsOfMoreBytesThanMayBeDecoded", 8000, 8000, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A view whose frame is wider than the output's shape: the design is drawn into the centred
// viewport, clipped to it (a layer reaching past the design's top, as a dialog waiting to drop
// in does, does not spill), and the bars above and below take the letterbox colour.
TEST_F(RenderTest, AViewportOfAnotherShapeIsCentredWithLetterboxBars) {
    View* view = Director::getInstance()->getOpenGLView();
    view->setFrameSize(Size(CANVAS, CANVAS / 2));  // a 200 x 100 frame: 100 x 50 points
    view->fitViewportInto(Size(CANVAS, CANVAS));
    ASSERT_EQ(view->getViewport().origin, Vec2(0, 50));
    const Color4B blue(0, 0, 255, 255);
    Director::getInstance()->setLetterboxColor(Color3B(blue.r, blue.g, blue.b));
    scene->addChild(LayerColor::create(GREEN, 100, 100));  // twice the design's height
    // A turned picture across the design's bottom edge: the part outside stays off the bar.
    Sprite* turned = pictureSprite("turned_at_edge.png", false);
    turned->setScale(2);
    turned->setRotation(45);
    turned->setPosition(85, 0);
    scene->addChild(turned);
    canvas.draw(scene);

    for (int x : {0, 100, CANVAS - 1}) {
        EXPECT_TRUE(near(canvas.pixelAt(x, 10), blue)) << "top bar, column " << x;
        EXPECT_TRUE(near(canvas.pixelAt(x, 49), blue)) << "top bar, column " << x;
        EXPECT_TRUE(near(canvas.pixelAt(x, 50), GREEN)) << "viewport, column " << x;
        EXPECT_TRUE(near(canvas.pixelAt(x, 149), GREEN)) << "viewport, column " << x;
        EXPECT_TRUE(near(canvas.pixelAt(x, 150), blue)) << "bottom bar, column " << x;
    }
    EXPECT_TRUE(near(canvas.pixelAt(170, 148), WHITE));
    for (int y = 150; y < 165; ++y) EXPECT_TRUE(near(canvas.pixelAt(170, y), blue)) << "bottom bar, row " << y;
}

// A sheet picture drawn the same way drawing after drawing is copied from a composite made
// once; every drawing must leave the pixels the plain drawing leaves, whatever lies beneath.
struct CompositeCase {
    const char* name;
    void (*build)(Scene* scene, Sprite* picture);
    unsigned copied;  // pictures copied from composites
};
void PrintTo(const CompositeCase& c, std::ostream* out) { *out << c.name; }

// The output formats of SDL's software renderer here: the canvas's, and an X11 window's.
const Uint32 OUTPUT_FORMATS[] = {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888};

class CompositeTest : public RenderTest, public ::testing::WithParamInterface<std::tuple<CompositeCase, Uint32>> {};

const Color4B BLUE(0, 0, 255, 255);

void onBlue(Scene* scene, Sprite* picture) {
    scene->addChild(LayerColor::create(BLUE, 100, 100));
    scene->addChild(picture);
}

TEST_P(CompositeTest, WholeDrawingsFromCompositesLeaveThePlainDrawingsPixels) {
    const auto& [c, format] = GetParam();
    Sprite* picture = pictureSprite(std::string(c.name) + ".png", false, true);
    picture->setScale(3.3f, 7.1f);
    picture->setPosition(47, 52);
    c.build(scene, picture);

    SoftwareCanvas fast(Size(CANVAS, CANVAS), SceneRenderer::Drawing::FAST, format);
    for (int drawing = 0; drawing < 3; ++drawing) {
        fast.renderer().forgetPicture();
        fast.draw(scene);
    }
    SoftwareCanvas reference(Size(CANVAS, CANVAS), SceneRenderer::Drawing::REFERENCE, format);
    reference.draw(scene);
    int x = 0, y = 0;
    EXPECT_EQ(fast.countDifferences(reference, x, y), 0) << "first at (" << x << ", " << y << ")";
    EXPECT_EQ(fast.renderer().lastCopiedQuads(), c.copied);
    EXPECT_EQ(reference.renderer().lastCopiedQuads(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Beneath, CompositeTest,
                         ::testing::Combine(::testing::Values(CompositeCase{"on_a_fill", onBlue, 1},
                                                              CompositeCase{"tinted_and_faded_on_a_fill",
                                                                            [](Scene* scene, Sprite* picture) {
                                                                                picture->setColor(
                                                                                    Color3B(200, 120, 40));
                                                                                picture->setOpacity(170);
                                                                                onBlue(scene, picture);
                                                                            },
                                                                            1},
                                                              CompositeCase{
                                                                  "opaque_on_anything",
                                                                  [](Scene* scene, Sprite* picture) {
                                                                      picture->setSpriteFrame(SpriteFrame::create(
                                                                          "solid",
                                                                          picture->getSpriteFrame()->getTexturePath(),
                                                                          Rect(FRAME_X, FRAME_Y, PICTURE_W, 3), false,
                                                                          Vec2::ZERO, Size(PICTURE_W, 3)));
                                                                      scene->addChild(picture);
                                                                  },
                                                                  1},
                                                              // A picture drawn between the fill and this one: what
                                                              // lies beneath is not one colour.
                                                              CompositeCase{"over_another_picture",
                                                                            [](Scene* scene, Sprite* picture) {
                                                                                scene->addChild(
                                                                                    LayerColor::create(BLUE, 100, 100));
                                                                                Sprite* red =
                                                                                    Sprite::createWithSpriteFrame(
                                                                                        SpriteFrame::create(
                                                                                            "red corner",
                                                                                            picture->getSpriteFrame()
                                                                                                ->getTexturePath(),
                                                                                            Rect(0, 0, 4, 4), false,
                                                                                            Vec2::ZERO, Size(4, 4)));
                                                                                red->setScale(2);
                                                                                red->setPosition(48, 53);
                                                                                scene->addChild(red);
                                                                                scene->addChild(picture);
                                                                            },
                                                                            1},  // the opaque red square alone
                                                              CompositeCase{"half_over_a_fill",
                                                                            [](Scene* scene, Sprite* picture) {
                                                                                scene->addChild(
                                                                                    LayerColor::create(BLUE, 100, 52));
                                                                                scene->addChild(picture);
                                                                            },
                                                                            0},
                                                              CompositeCase{"under_a_faded_layer",
                                                                            [](Scene* scene, Sprite* picture) {
                                                                                onBlue(scene, picture);
                                                                                scene->addChild(LayerColor::create(
                                                                                    Color4B(255, 0, 0, 100), 100, 100));
                                                                            },
                                                                            1},
                                                              CompositeCase{"flipped_on_a_fill",
                                                                            [](Scene* scene, Sprite* picture) {
                                                                                picture->setFlippedX(true);
                                                                                onBlue(scene, picture);
                                                                            },
                                                                            0},
                                                              CompositeCase{
                                                                  "cut_by_a_scroll_view",
                                                                  [](Scene* scene, Sprite* picture) {
                                                                      Node* content = Node::create();
                                                                      content->addChild(
                                                                          LayerColor::create(BLUE, 100, 100));
                                                                      content->addChild(picture);
                                                                      ScrollView* view =
                                                                          ScrollView::create(Size(100, 50), content);
                                                                      scene->addChild(view);
                                                                  },
                                                                  1}),  // the part inside the view is a plain copy too
                                            ::testing::ValuesIn(OUTPUT_FORMATS)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    (std::get<1>(info.param) == SDL_PIXELFORMAT_RGB888 ? "rgb888" : "argb8888");
                         });

// A tree of three levels beside a subtree that never changes. The walk takes unchanged subtrees
// from the frame before; a change anywhere below must still reach the picture.
struct DeepTree {
    LayerColor* outer;   // at (10, 10), its own fill under its children
    LayerColor* middle;  // inside outer
    Sprite* leaf;        // inside middle
    Sprite* badge;       // inside outer, after middle
    Sprite* still;       // another subtree of the scene, never changed
};

struct DeepChange {
    const char* name;
    void (*first)(Scene* scene, DeepTree& tree);  // before a drawing in between; may be null
    void (*second)(DeepTree& tree);               // before the last drawing
    size_t taken;                                 // quads the last drawing takes unchanged
};
void PrintTo(const DeepChange& c, std::ostream* out) { *out << c.name; }

class DeepChangeTest : public RenderTest, public ::testing::WithParamInterface<DeepChange> {
protected:
    DeepTree build() {
        DeepTree tree{};
        tree.outer = LayerColor::create(Color4B(0, 0, 200, 255), 60, 60);
        tree.outer->setPosition(10, 10);
        tree.middle = LayerColor::create(Color4B(0, 128, 0, 255), 40, 40);
        tree.middle->setPosition(5, 5);
        tree.leaf = pictureSprite("deep.png", false);
        tree.leaf->setPosition(20, 20);
        tree.middle->addChild(tree.leaf);
        tree.outer->addChild(tree.middle);
        tree.badge = Sprite::createWithSpriteFrameName("deep.png");
        tree.badge->setPosition(40, 55);
        tree.outer->addChild(tree.badge);
        scene->addChild(tree.outer);
        tree.still = Sprite::createWithSpriteFrameName("deep.png");
        tree.still->setPosition(80, 85);
        scene->addChild(tree.still);
        return tree;
    }
};

TEST_P(DeepChangeTest, ReachesThePictureWhileUnchangedSubtreesAreTaken) {
    const DeepChange& c = GetParam();
    DeepTree tree = build();
    SoftwareCanvas fast(Size(CANVAS, CANVAS), SceneRenderer::Drawing::FAST, SDL_PIXELFORMAT_RGB888);
    fast.draw(scene);
    if (c.first) {
        c.first(scene, tree);
        fast.draw(scene);
    }
    c.second(tree);
    fast.draw(scene);
    EXPECT_EQ(fast.renderer().lastTakenQuads(), c.taken);

    SoftwareCanvas reference(Size(CANVAS, CANVAS), SceneRenderer::Drawing::REFERENCE, SDL_PIXELFORMAT_RGB888);
    reference.draw(scene);
    int x = 0, y = 0;
    EXPECT_EQ(fast.countDifferences(reference, x, y), 0) << "first at (" << x << ", " << y << ")";
}

INSTANTIATE_TEST_SUITE_P(
    Changes, DeepChangeTest,
    ::testing::Values(
        DeepChange{"leaf_moved", nullptr, [](DeepTree& t) { t.leaf->setPosition(12, 30); }, 2},
        DeepChange{"leaf_tinted", nullptr, [](DeepTree& t) { t.leaf->setColor(Color3B(90, 200, 30)); }, 2},
        DeepChange{"leaf_flipped", nullptr, [](DeepTree& t) { t.leaf->setFlippedX(true); }, 2},
        DeepChange{"leaf_given_another_picture", nullptr,
                   [](DeepTree& t) {
                       t.leaf->setSpriteFrame(SpriteFrame::create("corner", t.leaf->getSpriteFrame()->getTexturePath(),
                                                                  Rect(0, 0, 4, 4), false, Vec2::ZERO, Size(4, 4)));
                   },
                   2},
        DeepChange{"leaf_put_under_its_parent", nullptr, [](DeepTree& t) { t.leaf->setLocalZOrder(-1); }, 2},
        DeepChange{"middle_hidden", nullptr, [](DeepTree& t) { t.middle->setVisible(false); }, 2},
        DeepChange{"leaf_moved_while_hidden_then_shown", [](Scene*, DeepTree& t) { t.middle->setVisible(false); },
                   [](DeepTree& t) {
                       t.leaf->setPosition(30, 10);
                       t.middle->setVisible(true);
                   },
                   2},
        // The badge is drawn from a moved or faded place: worked out again.
        DeepChange{"outer_moved", nullptr, [](DeepTree& t) { t.outer->setPosition(25, 5); }, 1},
        DeepChange{"outer_faded", nullptr, [](DeepTree& t) { t.outer->setOpacity(100); }, 1},
        DeepChange{"middle_scaled", nullptr, [](DeepTree& t) { t.middle->setScale(1.3f); }, 2},
        DeepChange{"child_added_to_the_leaf", nullptr,
                   [](DeepTree& t) { t.leaf->addChild(LayerColor::create(Color4B(255, 255, 0, 255), 3, 3)); }, 2},
        DeepChange{"leaf_taken_away", nullptr, [](DeepTree& t) { t.middle->removeChild(t.leaf); }, 2},
        DeepChange{"leaf_moved_to_outer", nullptr,
                   [](DeepTree& t) {
                       t.leaf->retain();
                       t.middle->removeChild(t.leaf);
                       t.outer->addChild(t.leaf);
                       t.leaf->release();
                   },
                   2},
        // The drawing in between takes outer whole, one quad further on; the last one takes
        // the badge from where that drawing put it.
        DeepChange{
            "leaf_faded_after_outer_was_taken_further_on",
            [](Scene* scene, DeepTree&) { scene->addChild(LayerColor::create(Color4B(90, 0, 0, 255), 5, 5), -1); },
            [](DeepTree& t) { t.leaf->setOpacity(120); }, 3}),
    [](const auto& info) { return std::string(info.param.name); });
}  // namespace
