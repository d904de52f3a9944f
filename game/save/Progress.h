#pragma once
#include <functional>
#include <optional>

#include "game/rules/LifeRules.h"
#include "game/rules/Play.h"
#include "game/rules/PlayJudgement.h"

// The one writer of the player's progress: every save key is written here, as the rules
// decide, and everything one event stores (a play judged, a life spent, a tick of the life
// clock, a refill, a stage chosen) is one transaction (ProgressEvent). The screens ask it to record
// what happened and read the values through PrivateUserDefault.
class Progress {
public:
    Progress() = delete;

    // Judges the finished play and stores what it earns (after a clear the best stage, the
    // stars and the fewest turns where they improve, after a failure one life less); the play
    // is no longer in progress.
    static PlayJudgement::Verdict recordPlay(const Play& play);
    // Stores the play in progress after a tap: its stage, its board's fingerprint and its taps.
    static void keepPlay(const Play& play);
    // No play is in progress any more (the stage ended).
    static void forgetPlay();
    // The stored play in progress rebuilt on its stage's board (boardOf gives it; nullopt when
    // the stage file cannot be used). A stored play that does not fit (no board, another board
    // than it was made on, a stage not unlocked, taps that do not fit or that clear the board)
    // is dropped with a log line: nullopt.
    static std::optional<Play> storedPlay(const std::function<std::optional<Play::Board>(int stage)>& boardOf);
    // One life less, never below 0; from a full supply the regeneration period starts now.
    static void spendLife();
    // The play is given up: one life less, and it is no longer in progress.
    static void giveUpPlay();
    // One tick of the life clock: stores the lives and the period start it brings. Nothing
    // happens, and nullopt comes back, while the supply is full.
    static std::optional<LifeRules::Regrowth> regrowLives();
    // A full supply, as the rewarded video gives.
    static void refillLives();
    // The stage the board opens next.
    static void chooseStage(int stage);
    static void setSound(bool on);
};
