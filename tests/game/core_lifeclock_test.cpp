/*
 * Checks how lives come back with time, one per 600 seconds since a stored period start up to a
 * supply of five, and how the hub's labels and hearts show the count. A test puts lives and a
 * period start into PrivateUserDefault, launches the harness, and then either calls updateTime
 * itself or lets advance run the game's own timer. Afterwards it reads the store, the clock's text
 * and the hearts' opacities. Values stored before the launch shape what the map first shows;
 * values stored after it are met by the next tick. The last tests repeat the arithmetic around the
 * points where a 32-bit stamp changes sign or wraps.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "game/board/GameLayer.h"
#include "game/dialogs/IAPLayer.h"
#include "game/rules/LifeRules.h"
#include "game/save/PrivateUserDefault.h"
#include "game/scene/GameScene.h"
#include "tests/game/support/GameHarness.h"

namespace {
// Hidden hearts are found too, since opacity plays no part in the match. Sprites with the same
// frame under another parent are left out.
std::vector<engine::Node*> fullHearts(GameHarness& game) {
    return game.findAll([&](const engine::Node* node) {
        auto* sprite = dynamic_cast<const engine::Sprite*>(node);
        return sprite && node->getParent() == game.hub() && sprite->getSpriteFrameName() == "select_life_on.png";
    });
}

// Gives one mark per heart, so three lives read "###..". A heart caught in the middle of a fade
// gives '?', which fails the comparison, so tests advance the game before they look.
std::string shownHearts(GameHarness& game) {
    std::string marks;
    for (auto* heart : fullHearts(game))
        marks += heart->getOpacity() == 255 ? '#' : heart->getOpacity() == 0 ? '.' : '?';
    return marks;
}

float headerMiddleY(GameHarness& game) {
    return game.hubChild({GameScene::kTagHeaderFrame})->getBoundingBox().getMidY();
}
}  // namespace

struct TickCase {
    std::string name;
    int lives;
    std::optional<int> periodAge;  // seconds since the stored period start; none: nothing stored
    int livesAfter;
    std::optional<int> periodAgeAfter;  // none: the stored start is unchanged
    std::string clockAfter;             // the clock's text after the tick
};
void PrintTo(const TickCase& c, std::ostream* out) { *out << c.name; }

// With 700 s passed, one whole period gives a life and the rest of 100 s becomes the age of the
// next period. With 2500 s, four periods fill the supply from 1 to 5, and the stored start stays
// as it was. A start 100 s ahead of the clock leaves 600 + 100 = 700 s, shown as 11:40.
const TickCase kTickCases[] = {
    {"StillCounting", 4, 599, 4, std::nullopt, "00:01"},
    {"PeriodEndsFillsUp", 4, 600, 5, std::nullopt, "00:00"},
    {"ClosedAppKeepsTheRest", 3, 700, 4, 100, "00:00"},
    {"SeveralPeriodsButNotAboveFive", 2, 1900, 5, std::nullopt, "00:00"},
    {"RestDroppedWhenFull", 1, 2500, 5, std::nullopt, "00:00"},
    {"NoPeriodStoredAddsOneAndStarts", 3, std::nullopt, 4, 0, "00:00"},
    {"ClockWentBackShowsMoreThanTenMinutes", 3, -100, 3, std::nullopt, "11:40"},
    {"FullChangesNothing", 5, 3000, 5, std::nullopt, "untouched"},
};

class LifeClockTick : public testing::TestWithParam<TickCase> {};

TEST_P(LifeClockTick, AddsLivesByWholePeriods) {
    const TickCase& c = GetParam();
    GameHarness game;
    ASSERT_TRUE(game.launch());
    // Stored after the launch, so that the launch itself can't act on the case's values before the
    // tick under test.
    PrivateUserDefault::setLife(c.lives);
    // A start of 0 stands for no period stored.
    const int start = c.periodAge ? static_cast<int>(game.now() - *c.periodAge) : 0;
    PrivateUserDefault::setLifeTime(start);
    // A marker text tells a tick that leaves the clock alone from one that writes "00:00".
    game.hub()->getCountTimingLabel()->setString("untouched");

    game.hub()->updateTime(1.0f);
    EXPECT_EQ(PrivateUserDefault::getLife(), c.livesAfter);
    EXPECT_EQ(PrivateUserDefault::getLifeTime(),
              c.periodAgeAfter ? static_cast<int>(game.now() - *c.periodAgeAfter) : start);
    EXPECT_EQ(game.hub()->getCountTimingLabel()->getString(), c.clockAfter);
    // The lives were changed without telling the hub, so its label is sure to match only once a
    // tick has added some.
    if (c.livesAfter != c.lives) {
        EXPECT_EQ(game.hub()->getLifeLabel()->getString(), std::to_string(c.livesAfter));
    }
    if (c.livesAfter == 5 && c.lives < 5) {
        EXPECT_FALSE(game.hub()->getCountTimingLabel()->isVisible());
        EXPECT_FALSE(game.hubChild({GameScene::kTagClockCaption})->isVisible());
    }
}

// The case name becomes part of the test's name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, LifeClockTick, testing::ValuesIn(kTickCases),
                         [](const testing::TestParamInfo<TickCase>& info) { return info.param.name; });

// Lives 3, period start 700 s ago: a life comes back, the next period started 100 s ago, so a
// second later the clock shows 08:19; on the map the fourth heart fills in.
TEST(LifeClock, ClosedAppKeepsTheRestOfThePeriod) {
    GameHarness game;
    PrivateUserDefault::setLife(3);
    PrivateUserDefault::setLifeTime(static_cast<int>(game.now() - 700));
    ASSERT_TRUE(game.launch());
    // The launch shows the stored three lives; the one that is due comes with the first tick.
    EXPECT_EQ(shownHearts(game), "###..");
    game.hub()->updateTime(1.0f);
    EXPECT_TRUE(game.logContains(" rest of time: 100"));
    EXPECT_EQ(game.hub()->getLifeLabel()->getString(), "4");
    game.advanceClock(1);
    game.hub()->updateTime(1.0f);
    // 600 - 101 = 499 s are left, which is 8 minutes and 19 seconds.
    EXPECT_EQ(game.hub()->getCountTimingLabel()->getString(), "08:19");
    game.advance(0.4f);
    EXPECT_EQ(shownHearts(game), "####.");
}

// The hub's timer ticks every second: with one second left the supply fills up within two
// ticks, the clock hides and every heart moves to the header's middle line.
TEST(LifeClock, TimerFillsTheSupplyAndRaisesTheHearts) {
    GameHarness game;
    PrivateUserDefault::setLife(4);
    PrivateUserDefault::setLifeTime(static_cast<int>(game.now() - 599));
    ASSERT_TRUE(game.launch());
    EXPECT_EQ(game.hub()->getCountTimingLabel()->getString(), "00:01");
    EXPECT_TRUE(game.hub()->getCountTimingLabel()->isVisible());
    // Long enough for two ticks of one second and for the hearts to finish moving.
    game.advance(2.5f);
    EXPECT_EQ(PrivateUserDefault::getLife(), 5);
    EXPECT_EQ(game.hub()->getCountTimingLabel()->getString(), "00:00");
    EXPECT_FALSE(game.hub()->getCountTimingLabel()->isVisible());
    EXPECT_EQ(shownHearts(game), "#####");
    for (auto* heart : fullHearts(game)) {
        EXPECT_FLOAT_EQ(heart->getPositionY(), headerMiddleY(game));
        EXPECT_FLOAT_EQ(heart->getScaleX(), 1.0f);
    }
}

// During a stage the clock keeps counting and storing lives, but the hidden hearts stay
// hidden; the map face shows the new count when the board closes.
TEST(LifeClock, LifeRegainedDuringAStageShowsOnTheMapAfterwards) {
    GameHarness game;
    game.writeStage(7, {{1, 2}, {2, 1}}, 2);
    PrivateUserDefault::setLife(2);
    PrivateUserDefault::setLifeTime(static_cast<int>(game.now()));
    ASSERT_TRUE(game.launch());
    ASSERT_NE(game.openBoard(7), nullptr);
    // Moves the start back by a whole period while the board is open, so the life falls due during
    // the stage.
    PrivateUserDefault::setLifeTime(static_cast<int>(game.now() - 600));
    game.hub()->updateTime(1.0f);
    game.advance(0.5f);
    EXPECT_EQ(PrivateUserDefault::getLife(), 3);
    EXPECT_EQ(game.hub()->getLifeLabel()->getString(), "3");
    EXPECT_EQ(shownHearts(game), ".....");
    game.hub()->showBackOfGameLayer(false, false);
    game.advance(1.0f);
    EXPECT_EQ(shownHearts(game), "###..");
}

TEST(LifeClock, RefillDialogOpensThreeQuartersOfASecondAfterAnEmptyStart) {
    GameHarness game;
    PrivateUserDefault::setLife(0);
    PrivateUserDefault::setLifeTime(static_cast<int>(game.now()));
    ASSERT_TRUE(game.launch());
    // 0.7 s and then 0.8 s enclose the expected delay of 0.75 s.
    game.advance(0.7f);
    EXPECT_EQ(game.hub()->getIAPLayer(), nullptr);
    game.advance(0.1f);
    EXPECT_NE(game.hub()->getIAPLayer(), nullptr);
}

TEST(LifeClock, NoRefillDialogWhileALifeIsLeft) {
    GameHarness game;
    PrivateUserDefault::setLife(1);
    ASSERT_TRUE(game.launch());
    // Asks for the dialog directly: one remaining life must be enough to keep it closed.
    game.hub()->showingIAPLayer();
    game.advance(1.0f);
    EXPECT_EQ(game.hub()->getIAPLayer(), nullptr);
}

TEST(LifeClock, FullSupplyAfterAVideo) {
    GameHarness game;
    PrivateUserDefault::setLife(1);
    PrivateUserDefault::setLifeTime(static_cast<int>(game.now()));
    ASSERT_TRUE(game.launch());
    PrivateUserDefault::setLife(5);
    game.hub()->showFullHeartAfterIAP();
    game.advance(0.4f);
    EXPECT_EQ(game.hub()->getLifeLabel()->getString(), "5");
    EXPECT_FALSE(game.hub()->getCountTimingLabel()->isVisible());
    EXPECT_FALSE(game.hubChild({GameScene::kTagClockCaption})->isVisible());
    EXPECT_EQ(shownHearts(game), "#####");
    for (auto* heart : fullHearts(game)) EXPECT_FLOAT_EQ(heart->getPositionY(), headerMiddleY(game));
}

// The stored period start is the clock truncated to 32 bits. It turns negative on 2038-01-19
// (2^31) and wraps to small numbers in 2106 (2^32); one life still comes back per 600 s.
class LifeClockAcrossTheWrap : public testing::TestWithParam<int64_t> {};

// Looks at 0, 599, 600 and 900 s after the start. The life at 600 s leaves no rest, so the new
// period starts at that very moment and 300 s later shows 05:00.
TEST_P(LifeClockAcrossTheWrap, KeepsOneLifePerPeriod) {
    GameHarness game({.epoch = GetParam()});
    PrivateUserDefault::setLife(3);
    PrivateUserDefault::setLifeTime(LifeRules::stamp(game.now()));
    ASSERT_TRUE(game.launch());
    game.hub()->updateTime(1.0f);
    EXPECT_EQ(PrivateUserDefault::getLife(), 3);
    EXPECT_EQ(game.hub()->getCountTimingLabel()->getString(), "10:00");

    game.advanceClock(599);  // crosses the wrap for the epochs just before it
    game.hub()->updateTime(1.0f);
    EXPECT_EQ(PrivateUserDefault::getLife(), 3);
    EXPECT_EQ(game.hub()->getCountTimingLabel()->getString(), "00:01");

    game.advanceClock(1);
    game.hub()->updateTime(1.0f);
    EXPECT_EQ(PrivateUserDefault::getLife(), 4);
    EXPECT_EQ(PrivateUserDefault::getLifeTime(), LifeRules::stamp(game.now()));

    game.advanceClock(300);
    game.hub()->updateTime(1.0f);
    EXPECT_EQ(PrivateUserDefault::getLife(), 4);
    EXPECT_EQ(game.hub()->getCountTimingLabel()->getString(), "05:00");
}

// No period stored (stamp 0) with lives missing: the first tick gives a life and starts a
// period, whatever the epoch, and the stamp 0 is never taken for one far ahead of the clock.
TEST_P(LifeClockAcrossTheWrap, NoPeriodStoredGivesALifeAtTheFirstTick) {
    GameHarness game({.epoch = GetParam()});
    PrivateUserDefault::setLife(3);
    PrivateUserDefault::setLifeTime(0);
    ASSERT_TRUE(game.launch());
    game.hub()->updateTime(1.0f);
    EXPECT_EQ(PrivateUserDefault::getLife(), 4);
    EXPECT_EQ(PrivateUserDefault::getLifeTime(), LifeRules::stamp(game.now()));
    // Compared modulo 2^32 like an ordinary stamp, 0 would seem 300 s ahead of a clock at 2^32 -
    // 300, so it has to be recognised before any comparison.
    for (const std::string& line : game.logLines()) EXPECT_EQ(line.find("out of range"), std::string::npos) << line;
}

// The names are picked by position and must keep the order and number of the epochs below.
std::string epochName(const testing::TestParamInfo<int64_t>& info) {
    const char* const names[] = {"Before2038", "After2038", "Before2106", "After2106"};
    return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(Epochs, LifeClockAcrossTheWrap,
                         testing::Values((1LL << 31) - 300, (1LL << 31) + 300, (1LL << 32) - 300, (1LL << 32) + 300),
                         epochName);

// Only the stored side is cut to 32 bits; the present time is passed whole.
TEST(LifeClockArithmetic, StampsCompareModulo32Bits) {
    struct Case {
        int64_t storedAt;
        int64_t now;
        int64_t since;
    };
    const Case cases[] = {
        {1767225600, 1767225600 + 700, 700},
        {(1LL << 31) - 100, (1LL << 31) + 500, 600},
        {(1LL << 32) - 100, (1LL << 32) + 500, 600},
        {(1LL << 32) + 100, (1LL << 32) + 50, -50},  // the clock went back
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LifeRules::secondsSince(LifeRules::stamp(c.storedAt), c.now), c.since) << c.storedAt;
    }
    EXPECT_LT(LifeRules::stamp((1LL << 31) + 1), 0);
    // With no period stored there is nothing to wait for.
    EXPECT_EQ(LifeRules::secondsLeft(0, 1767225600), 0);
    // The stamp is negative here, yet 10 s have passed and 590 remain.
    EXPECT_EQ(LifeRules::secondsLeft(LifeRules::stamp((1LL << 31) + 10), (1LL << 31) + 20), 590);
}
