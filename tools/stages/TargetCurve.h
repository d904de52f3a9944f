#pragma once

#include "game/rules/StageRules.h"

// The difficulty the stages are designed to: the chance that the reference player (noisy
// look-ahead) clears each stage with one star or better. Stages 1 to 10 are near-certain,
// then the chance falls steadily to a hard but fair end; a few stages are breathers, a
// little easier than their neighbours.
class TargetCurve {
public:
    static constexpr int kEasyStages = 10;
    static constexpr double kEasyChance = 0.99;
    static constexpr double kFirstRiseChance = 0.95;  // the first stage after the easy ones
    static constexpr double kLastChance = 0.27;       // the last stage
    static constexpr double kBreatherLift = 0.10;
    static constexpr int kBreathers[] = {30, 50, 70, 89};

    static double clearChance(int stage) {
        if (stage <= kEasyStages) return kEasyChance;
        const double progress =
            static_cast<double>(stage - kEasyStages - 1) / (StageRules::kStageCount - kEasyStages - 1);
        double chance = kFirstRiseChance + (kLastChance - kFirstRiseChance) * progress;
        for (int breather : kBreathers) {
            if (stage == breather) chance += kBreatherLift;
        }
        return chance;
    }
};
