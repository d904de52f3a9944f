#include "game/save/Progress.h"

#include "engine/platform/Clock.h"
#include "engine/platform/Log.h"
#include "engine/platform/UserDefaultTransaction.h"
#include "game/save/PrivateUserDefault.h"

PlayJudgement::Verdict Progress::recordPlay(int stage, int turns, int best) {
    engine::UserDefaultTransaction oneEvent;
    const PlayJudgement::Verdict verdict =
        PlayJudgement::judge({stage, turns, best, PrivateUserDefault::getStar(stage),
                              PrivateUserDefault::getBestStage(), PrivateUserDefault::getBestTurns(stage, best)});
    if (verdict.failed()) {
        spendLife();
        return verdict;
    }
    if (verdict.bestStageToStore) PrivateUserDefault::setBestStage(*verdict.bestStageToStore);
    if (verdict.starsToStore) PrivateUserDefault::setStar(stage, *verdict.starsToStore);
    if (verdict.bestTurnsToStore) PrivateUserDefault::setBestTurns(stage, *verdict.bestTurnsToStore);
    return verdict;
}

void Progress::spendLife() {
    engine::UserDefaultTransaction oneEvent;
    const LifeRules::Spending spent = LifeRules::spend(PrivateUserDefault::getLife(), engine::Clock::now());
    if (spent.stamp) PrivateUserDefault::setLifeTime(*spent.stamp);
    PrivateUserDefault::setLife(spent.count);
}

std::optional<LifeRules::Regrowth> Progress::regrowLives() {
    const int lives = PrivateUserDefault::getLife();
    if (!LifeRules::isCounting(lives)) return std::nullopt;
    engine::UserDefaultTransaction oneEvent;
    const LifeRules::Regrowth regrowth =
        LifeRules::regrow({lives, PrivateUserDefault::getLifeTime()}, engine::Clock::now());
    if (regrowth.stamp) {
        PrivateUserDefault::setLifeTime(*regrowth.stamp);
        engine::logDebug(" rest of time: %d", regrowth.carriedSeconds);
    }
    if (regrowth.count) PrivateUserDefault::setLife(*regrowth.count);
    return regrowth;
}

void Progress::refillLives() {
    engine::UserDefaultTransaction oneEvent;
    PrivateUserDefault::setLife(LifeRules::refill());
}

void Progress::chooseStage(int stage) {
    engine::UserDefaultTransaction oneEvent;
    PrivateUserDefault::setCurrentStage(stage);
}

void Progress::setSound(bool on) {
    engine::UserDefaultTransaction oneEvent;
    PrivateUserDefault::setSound(on);
}
