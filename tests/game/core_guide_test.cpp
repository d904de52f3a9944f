#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "engine/scene/MenuItem.h"
#include "game/board/GameLayer.h"
#include "game/rules/Tutorial.h"
#include "game/scene/GameScene.h"
#include "game/scene/TutorialLayer.h"
#include "tests/game/support/GameHarness.h"

namespace {
constexpr float kButtonUnit = 63;  // width of main_box_1.png in points

// '1' for each pressable colour button, red to purple.
std::string pressable(GameLayer* board) {
    std::string marks;
    for (int colour = 1; colour <= 5; ++colour) {
        marks +=
            static_cast<engine::MenuItem*>(
                board->getChildByTag(GameLayer::kTagButtonMenu)->getChildByTag(GameLayer::kTagFirstButton + colour - 1))
                    ->isEnabled()
                ? '1'
                : '0';
    }
    return marks;
}
}  // namespace

// Stage 1: after the help overlay closes, one button at a time in the order green, blue,
// orange, red, green; the sign moves to each and nothing is pressable between the steps.
TEST(Guide, LeadsTheFirstFiveMovesOneButtonAtATime) {
    GameHarness game;
    ASSERT_TRUE(game.launch());
    GameLayer* board = game.openBoard(1);
    ASSERT_NE(board, nullptr);
    ASSERT_NE(game.hub()->getTutorialLayer(), nullptr);
    EXPECT_EQ(pressable(board), "00000");
    game.hub()->getTutorialLayer()->closeTarget();
    game.advance(0.5f);
    EXPECT_EQ(game.hub()->getTutorialLayer(), nullptr);
    EXPECT_EQ(pressable(board), "00000");

    engine::Node* tapSign = board->getChildByTag(GameLayer::kTagTapSign);
    engine::Node* arrow = board->getChildByTag(GameLayer::kTagArrow);
    ASSERT_NE(tapSign, nullptr);
    ASSERT_NE(arrow, nullptr);
    // What each of the guided moves shows: the one pressable button and where the sign is.
    struct Step {
        std::string pressable;
        float unitsFromGreen;
    };
    const Step steps[] = {{"00100", 0}, {"00010", 1}, {"01000", -1}, {"10000", -2}, {"00100", 0}};
    ASSERT_EQ(std::size(steps), Tutorial::kGuidedTaps.size());
    int turn = 0;
    game.advance(0.5f);  // step 1 shows 0.5 s after the overlay has gone
    for (const Step& step : steps) {
        SCOPED_TRACE("move " + std::to_string(turn + 1));
        const int colour = Tutorial::kGuidedTaps[turn];
        EXPECT_EQ(pressable(board), step.pressable);
        EXPECT_EQ(tapSign->getOpacity(), 255);
        EXPECT_EQ(arrow->getOpacity(), 255);
        EXPECT_NEAR(tapSign->getPositionX(), 2.5f * kButtonUnit + 3 + step.unitsFromGreen * kButtonUnit, 1e-3);
        EXPECT_NEAR(arrow->getPositionX(), tapSign->getPositionX(), 1e-3);
        game.tap(
            board->getChildByTag(GameLayer::kTagButtonMenu)->getChildByTag(GameLayer::kTagFirstButton + colour - 1));
        EXPECT_EQ(game.hub()->getTurn(), ++turn);
        EXPECT_EQ(pressable(board), "00000");
        game.advance(0.3f);
        EXPECT_EQ(tapSign->getOpacity(), 0);
        game.advance(0.6f);  // the next step shows 1 s after the tap
        EXPECT_EQ(pressable(board), "00000");
        game.advance(0.5f);
    }
    // After the fifth move the guide stays hidden and nothing can be pressed.
    game.advance(3.0f);
    EXPECT_EQ(pressable(board), "00000");
    EXPECT_EQ(tapSign->getOpacity(), 0);
    EXPECT_EQ(arrow->getOpacity(), 0);
}
