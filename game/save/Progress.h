#pragma once
#include <optional>

#include "game/rules/LifeRules.h"
#include "game/rules/PlayJudgement.h"

// The one writer of the player's progress: every save key is written here, as the rules
// decide, and everything one event stores (a play judged, a life spent, a tick of the life
// clock, a refill, a stage chosen) is one transaction (engine::UserDefaultTransaction). The screens ask it to record
// what happened and read the values through PrivateUserDefault.
class Progress {
public:
    Progress() = delete;

    // Judges a finished play of the stage and stores what it earns: after a clear the best
    // stage, the stars and the fewest turns where they improve, after a failure one life less.
    static PlayJudgement::Verdict recordPlay(int stage, int turns, int best);
    // One life less, never below 0; from a full supply the regeneration period starts now.
    static void spendLife();
    // One tick of the life clock: stores the lives and the period start it brings. Nothing
    // happens, and nullopt comes back, while the supply is full.
    static std::optional<LifeRules::Regrowth> regrowLives();
    // A full supply, as the rewarded video gives.
    static void refillLives();
    // The stage the board opens next.
    static void chooseStage(int stage);
    static void setSound(bool on);
};
