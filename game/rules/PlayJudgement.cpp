#include "game/rules/PlayJudgement.h"

#include "game/rules/StageRules.h"

PlayJudgement::Verdict PlayJudgement::judge(const Play& play) {
    Verdict verdict{StageRules::starsForTurns(play.best, play.turns), std::nullopt, std::nullopt};
    if (verdict.failed()) return verdict;
    if (play.stage > play.storedBestStage) verdict.bestStageToStore = play.stage;
    // A worse replay keeps the stars already earned.
    if (verdict.stars > play.storedStars) verdict.starsToStore = verdict.stars;
    return verdict;
}
