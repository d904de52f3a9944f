// Drawing only the parts of the picture that changed: frame after frame of the real game drawn
// that way end in the same pixels as one whole plain drawing, and a still screen draws nothing.
#include <gtest/gtest.h>

#include "engine/render/SoftwareCanvas.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ScrollView.h"
#include "game/board/GameLayer.h"
#include "game/menus/SelectionLayer.h"
#include "game/save/PrivateUserDefault.h"
#include "game/scene/GameScene.h"
#include "tests/game/support/GameHarness.h"

using engine::SceneRenderer;
using engine::SoftwareCanvas;

namespace {

const engine::Size WINDOW(640, 1136);

engine::Scene* runningScene() { return engine::Director::getInstance()->getRunningScene(); }

class DamageTest : public ::testing::Test {
protected:
    explicit DamageTest(Uint32 format = SDL_PIXELFORMAT_ARGB8888)
        : format(format), fast(WINDOW, SceneRenderer::Drawing::FAST, format) {}

    // Frames of 1/60 s for `seconds`, each drawn by the fast canvas; counts those it drew in part.
    int drawFrames(float seconds) {
        int partial = 0;
        for (int frame = 0; frame < static_cast<int>(seconds * 60); ++frame) {
            game.advance(1.0f / 60);
            fast.draw(runningScene());
            long drawn = fast.renderer().lastDrawnPixels();
            if (drawn > 0 && drawn < static_cast<long>(WINDOW.width * WINDOW.height)) ++partial;
        }
        return partial;
    }

    // Pixels where the fast canvas differs from a whole plain drawing of the same frame.
    int differencesFromReference() {
        SoftwareCanvas reference(WINDOW, SceneRenderer::Drawing::REFERENCE, format);
        reference.draw(runningScene());
        int x = 0, y = 0;
        int differing = fast.countDifferences(reference, x, y);
        if (differing > 0) ADD_FAILURE() << "first difference at (" << x << ", " << y << ")";
        return differing;
    }

    // Stage 100's 15 x 15 board, its opening moves over.
    GameLayer* openSettledBoard() {
        PrivateUserDefault::setBestStage(99);
        game.launch();
        game.advance(1);
        GameLayer* board = game.openBoard(100);
        game.advance(3);
        return board;
    }

    const Uint32 format;
    GameHarness game;
    SoftwareCanvas fast;
};

// In the pixel format of the headless runner's canvas and in the window's.
class TapDamageTest : public DamageTest, public ::testing::WithParamInterface<Uint32> {
protected:
    TapDamageTest() : DamageTest(GetParam()) {}
};

// The decorations move over the map's stretched background, which is copied, not drawn again.
TEST_F(DamageTest, TheMapsDecorationsDrawnInPartsMatchAWholeDrawing) {
    game.launch();
    game.advance(1);
    fast.draw(runningScene());
    EXPECT_GT(drawFrames(2), 100);
    EXPECT_EQ(differencesFromReference(), 0);
}

// An output that keeps no picture between frames (a window's swapped OpenGL buffers) gets the
// whole picture every frame, with the pixels of a plain drawing, and no composites.
TEST_F(DamageTest, AnOutputThatKeepsNoPictureIsDrawnWholeEveryFrame) {
    SoftwareCanvas swapped(WINDOW, SceneRenderer::Drawing::FAST, SDL_PIXELFORMAT_ARGB8888,
                           engine::PictureKeeping::LOST);
    game.launch();
    game.advance(1);
    const long window = static_cast<long>(WINDOW.width * WINDOW.height);
    for (int frame = 0; frame < 20; ++frame) {
        game.advance(1.0f / 30);
        swapped.draw(runningScene());
        ASSERT_EQ(swapped.renderer().lastDrawnPixels(), window) << "frame " << frame;
        ASSERT_EQ(swapped.renderer().lastCopiedQuads(), 0u) << "frame " << frame;
    }
    SoftwareCanvas reference(WINDOW, SceneRenderer::Drawing::REFERENCE);
    reference.draw(runningScene());
    int x = 0, y = 0;
    EXPECT_EQ(swapped.countDifferences(reference, x, y), 0) << "first difference at (" << x << ", " << y << ")";
}

TEST_F(DamageTest, AScrolledMapMatchesAWholeDrawing) {
    game.launch();
    game.advance(1);
    fast.draw(runningScene());
    game.tap(engine::Vec2(160, 200));  // a press that scrolls nothing
    drawFrames(0.5f);
    auto* map = static_cast<engine::ScrollView*>(GameScene::sharedGameScene()->getSelectionLayer()->getChildByTag(1));
    map->setContentOffset(map->getContentOffset() + engine::Vec2(0, -300), true);
    drawFrames(1);
    EXPECT_EQ(differencesFromReference(), 0);
}

TEST_F(DamageTest, PressesAndTurnsOnABoardDrawnInPartsMatchAWholeDrawing) {
    ASSERT_NE(openSettledBoard(), nullptr);
    fast.draw(runningScene());
    engine::EventDispatcher* touches = engine::Director::getInstance()->getEventDispatcher();
    for (int colour : {2, 4, 1}) {
        engine::Rect button =
            game.hubChild({GameScene::kTagGame, GameLayer::kTagButtonMenu, 4 + colour})->getWorldBoundingBox();
        engine::Vec2 centre(button.getMidX(), button.getMidY());
        touches->dispatchTouch(engine::EventDispatcher::Phase::BEGAN, 0, centre);
        EXPECT_EQ(drawFrames(0.25f), 1) << "the pressed button alone is drawn again";
        EXPECT_EQ(differencesFromReference(), 0) << "colour " << colour << " pressed";
        touches->dispatchTouch(engine::EventDispatcher::Phase::ENDED, 0, centre);
        drawFrames(1);
        EXPECT_EQ(differencesFromReference(), 0) << "after colour " << colour;
    }
}

// Whole drawings of a board (a dialog's dim fading in over it) copy the blocks and buttons
// from composites made once; the pixels stay those of a plain drawing.
TEST_F(DamageTest, WholeDrawingsOfABoardFromCompositesMatchAPlainDrawing) {
    ASSERT_NE(openSettledBoard(), nullptr);
    for (int drawing = 0; drawing < 3; ++drawing) {
        fast.renderer().forgetPicture();
        fast.draw(runningScene());
    }
    EXPECT_GE(fast.renderer().lastCopiedQuads(), 225u) << "every block of the 15 x 15 board";
    EXPECT_EQ(differencesFromReference(), 0);

    game.pressKey(engine::KeyCode::ESCAPE);  // the settings popup drops in over the dimmed board
    ASSERT_NE(game.hubChild({GameScene::kTagSetting}), nullptr);
    drawFrames(1);
    EXPECT_EQ(differencesFromReference(), 0);
}

// Every frame of a colour tap late in a stage (a wide region swelling) and of the settings
// popup dropping in over the dimming board, each drawn in parts, against a whole plain drawing
// of that frame. The tap's frames draw the swelling blocks, not the board.
TEST_P(TapDamageTest, EveryFrameOfATapAndOfADialogMatchesAWholeDrawing) {
    ASSERT_NE(openSettledBoard(), nullptr);
    fast.draw(runningScene());
    const long window = static_cast<long>(WINDOW.width * WINDOW.height);
    auto tapColour = [this](int colour) {
        engine::Rect button =
            game.hubChild({GameScene::kTagGame, GameLayer::kTagButtonMenu, 4 + colour})->getWorldBoundingBox();
        game.tap(engine::Vec2(button.getMidX(), button.getMidY()));
    };
    for (int colour : {1, 2, 3, 4, 5, 1, 2, 3, 4, 5}) {
        tapColour(colour);
        drawFrames(1.5f);
    }
    tapColour(4);
    long tapPixels = 0;
    for (int frame = 0; frame < 30; ++frame) {
        game.advance(1.0f / 60);
        fast.draw(runningScene());
        tapPixels += fast.renderer().lastDrawnPixels();
        ASSERT_LT(fast.renderer().lastDrawnPixels(), window / 3) << "tap frame " << frame;
        ASSERT_EQ(differencesFromReference(), 0) << "tap frame " << frame;
    }

    // Blocks copied from composites need no damage over the whole of them: a clipped copy
    // leaves the same pixels.
    EXPECT_LT(tapPixels, window / 4) << "the tap's frames together";
    game.pressKey(engine::KeyCode::ESCAPE);
    ASSERT_NE(game.hubChild({GameScene::kTagSetting}), nullptr);
    for (int frame = 0; frame < 36; ++frame) {
        game.advance(1.0f / 60);
        fast.draw(runningScene());
        ASSERT_EQ(differencesFromReference(), 0) << "popup frame " << frame;
    }
}

INSTANTIATE_TEST_SUITE_P(OutputFormats, TapDamageTest,
                         ::testing::Values(SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888),
                         [](const ::testing::TestParamInfo<Uint32>& info) {
                             return info.param == SDL_PIXELFORMAT_RGB888 ? "rgb888" : "argb8888";
                         });

TEST_F(DamageTest, AStillBoardIsNotDrawnAgain) {
    ASSERT_NE(openSettledBoard(), nullptr);
    EXPECT_TRUE(fast.renderer().draw(runningScene()));
    game.advance(1);
    EXPECT_FALSE(fast.renderer().draw(runningScene()));
    EXPECT_EQ(fast.renderer().lastDrawnPixels(), 0);
}

}  // namespace
