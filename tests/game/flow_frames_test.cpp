// What the real game asks of the front end while the player only looks: a still board asks for
// no drawing and lets the loop sleep until the one-second clock; the stage map's decorations
// keep it drawing.
#include <gtest/gtest.h>

#include "engine/runtime/Director.h"
#include "game/save/PrivateUserDefault.h"
#include "tests/game/support/GameHarness.h"

using engine::Director;

namespace {

// Frames of 1/60 s for `seconds`, counting those after which the director asked for a drawing.
int drawingsOver(GameHarness& game, float seconds) {
    Director* director = Director::getInstance();
    director->didDraw();
    int drawings = 0;
    for (int frame = 0; frame < static_cast<int>(seconds * 60); ++frame) {
        game.advance(1.0f / 60);
        if (director->needsDrawing()) ++drawings;
        director->didDraw();
    }
    return drawings;
}

TEST(StillScreens, AStillBoardDrawsNothingAndWakesOnlyForTheClock) {
    GameHarness game;
    PrivateUserDefault::setBestStage(99);
    game.launch();
    game.advance(1);
    ASSERT_NE(game.openBoard(100), nullptr);
    game.advance(3);
    EXPECT_EQ(drawingsOver(game, 5), 0);
    EXPECT_GT(Director::getInstance()->getTimeToNextFrame(), 0.5);
}

TEST(StillScreens, TheMapsDecorationsKeepDrawing) {
    GameHarness game;
    game.launch();
    game.advance(1);
    EXPECT_EQ(drawingsOver(game, 1), 60);
    EXPECT_DOUBLE_EQ(Director::getInstance()->getTimeToNextFrame(), Director::getInstance()->getAnimationInterval());
}

}  // namespace
