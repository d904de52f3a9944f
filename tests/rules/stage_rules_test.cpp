#include <gtest/gtest.h>

#include "game/rules/StageRules.h"

namespace {

struct StarsCase {
    int best;
    int turns;
    int stars;
};

TEST(StageRules, StarsForTurnsAgainstThePar) {
    const StarsCase cases[] = {
        {5, 1, 3}, {5, 4, 3},  // fewer turns than the par earn no more than the par
        {5, 5, 3}, {5, 6, 2}, {5, 7, 1},       {5, 8, 0},       {5, 40, 0},  // beyond the target: a failure
        {1, 3, 1}, {1, 4, 0}, {1000, 1002, 1}, {1000, 1003, 0},
    };
    for (const StarsCase& c : cases) {
        EXPECT_EQ(StageRules::starsForTurns(c.best, c.turns), c.stars)
            << "best " << c.best << ", " << c.turns << " turns";
    }
}

TEST(StageRules, TargetIsTheLastTurnThatStillEarnsAStar) {
    for (int best : {1, 7, StageRules::kMaxBest}) {
        const int target = StageRules::targetTurns(best);
        EXPECT_EQ(target, best + 2);
        EXPECT_EQ(StageRules::starsForTurns(best, target), 1) << best;
        EXPECT_EQ(StageRules::starsForTurns(best, target + 1), 0) << best;
    }
}

TEST(StageRules, EachRowOfTheStarTableNamesItsLastTurn) {
    // The result dialog's rows: 3 stars in B turns, 2 in B + 1, 1 in B + 2.
    const int best = 9;
    for (int stars = 1; stars <= StageRules::kMaxStars; ++stars) {
        const int turns = StageRules::turnsForStars(best, stars);
        EXPECT_EQ(StageRules::starsForTurns(best, turns), stars);
        EXPECT_LT(StageRules::starsForTurns(best, turns + 1), stars);
    }
    EXPECT_EQ(StageRules::turnsForStars(best, 3), 9);
    EXPECT_EQ(StageRules::turnsForStars(best, 1), 11);
}

}  // namespace
