#include "game/rules/PlayJudgement.h"

#include "game/rules/StageRules.h"

PlayJudgement::Verdict PlayJudgement::judge(const Play& play) {
    Verdict verdict{StageRules::starsForTurns(play.best, play.turns), std::nullopt, std::nullopt, std::nullopt};
    if (verdict.failed()) return verdict;
    // The fewest turns of every clear: the new best is the lower of the kept one and this play.
    if (play.storedBestTurns <= 0 || play.turns < play.storedBestTurns) verdict.bestTurnsToStore = play.turns;
    if (play.stage > play.storedBestStage) verdict.bestStageToStore = play.stage;
    // A worse replay keeps the stars already earned.
    if (verdict.stars > play.storedStars) verdict.starsToStore = verdict.stars;
    return verdict;
}
