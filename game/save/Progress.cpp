/*
 * Turns game events into writes through PrivateUserDefault, made while a ProgressEvent is held.
 * The decisions come from PlayJudgement and LifeRules: the code here passes them the stored values
 * and writes back what they return. The play in progress passes through keepPlay, storedPlay and
 * forgetPlay, and a stored stage of 0 means there is none.
 */
#include "game/save/Progress.h"

#include "engine/platform/Clock.h"
#include "engine/platform/Log.h"
#include "game/rules/DailyPuzzle.h"
#include "game/rules/StageRules.h"
#include "game/save/PrivateUserDefault.h"
#include "game/save/ProgressEvent.h"

PlayJudgement::Verdict Progress::recordPlay(const Play& play) {
    ProgressEvent oneEvent;
    const int stage = play.stage();
    // The stored bests are read before anything is written, so the play is compared with earlier
    // results and not with its own.
    const PlayJudgement::Verdict verdict = PlayJudgement::judge(
        play.judgementInputs(PrivateUserDefault::getStar(stage), PrivateUserDefault::getBestStage(),
                             PrivateUserDefault::getBestTurns(stage, play.best())));
    if (verdict.failed()) {
        spendLife();
    } else {
        if (verdict.bestStageToStore) PrivateUserDefault::setBestStage(*verdict.bestStageToStore);
        if (verdict.starsToStore) PrivateUserDefault::setStar(stage, *verdict.starsToStore);
        if (verdict.bestTurnsToStore) PrivateUserDefault::setBestTurns(stage, *verdict.bestTurnsToStore);
    }
    forgetPlay();
    return verdict;
}

// One transaction; within it the taps first and the stage last, so that a store that could
// only take some of the writes still holds a whole play (the one before the tap, or none).
void Progress::keepPlay(const Play& play) {
    ProgressEvent oneEvent;
    PrivateUserDefault::setPlayTaps(play.taps());
    // Board and stage are written with the first tap kept and then left alone. This relies on
    // forgetPlay between plays: a new play of the same stage on another board would otherwise keep
    // the old fingerprint.
    if (PrivateUserDefault::getPlayStage() == play.stage()) return;
    PrivateUserDefault::setPlayBoard(static_cast<int>(play.boardFingerprint()));
    PrivateUserDefault::setPlayStage(play.stage());
}

void Progress::forgetPlay() {
    ProgressEvent oneEvent;
    if (PrivateUserDefault::getPlayStage() != 0) PrivateUserDefault::setPlayStage(0);
}

std::optional<Play> Progress::storedPlay(const std::function<std::optional<Play::Board>(int stage)>& boardOf) {
    const int stage = PrivateUserDefault::getPlayStage();
    if (stage == 0) return std::nullopt;
    std::string misfit;
    std::optional<Play> play;
    const std::optional<std::vector<int>> taps = PrivateUserDefault::getPlayTaps();
    const bool daily = DailyPuzzle::dateOfStage(stage).has_value();
    // Daily puzzles have stage numbers of their own, which dateOfStage recognises; they also skip
    // the unlock check below.
    const bool known = daily || (stage >= 1 && stage <= StageRules::kStageCount);
    const std::optional<Play::Board> board = known ? boardOf(stage) : std::nullopt;
    // The first check that fails supplies the reason for the log. With a best stage of 4, stage 5
    // counts as unlocked and stage 6 does not.
    if (!known) {
        misfit = "there is no such stage";
    } else if (!daily && stage > PrivateUserDefault::getBestStage() + 1) {
        misfit = "the stage is not unlocked";
    } else if (!board) {
        misfit = "its stage file cannot be used";
    } else if (!taps) {
        misfit = "its tap count is out of range";
    } else {
        play = Play::replay(*board, *taps, misfit);
        // The fingerprint goes through the same cast to int as in keepPlay, so both sides compare
        // in the form the store holds.
        if (play && static_cast<int>(play->boardFingerprint()) != PrivateUserDefault::getPlayBoard()) {
            misfit = "its stage file has changed";
            play.reset();
        } else if (play && play->isCleared()) {
            // A clearing move is judged and forgets the play in one event: this save is damaged.
            misfit = "its taps clear the board";
            play.reset();
        }
    }
    if (play) return play;
    engine::log("Progress: the stored play of stage %d does not fit (%s); it is dropped and the map shows", stage,
                misfit.c_str());
    // Without this the same misfit would be found and logged at the next call.
    forgetPlay();
    return std::nullopt;
}

void Progress::spendLife() {
    ProgressEvent oneEvent;
    const LifeRules::Spending spent = LifeRules::spend(PrivateUserDefault::getLife(), engine::Clock::now());
    // A period already running keeps its start, so losing another life does not put off the next
    // one.
    if (spent.stamp) PrivateUserDefault::setLifeTime(*spent.stamp);
    PrivateUserDefault::setLife(spent.count);
}

void Progress::giveUpPlay() {
    // Holds both steps together, so that the life is not spent while the play stays stored.
    ProgressEvent oneEvent;
    spendLife();
    forgetPlay();
}

std::optional<LifeRules::Regrowth> Progress::regrowLives() {
    const int lives = PrivateUserDefault::getLife();
    // Checked before the event is opened, so a tick with a full supply starts no transaction.
    if (!LifeRules::isCounting(lives)) return std::nullopt;
    ProgressEvent oneEvent;
    const LifeRules::Regrowth regrowth =
        LifeRules::regrow({lives, PrivateUserDefault::getLifeTime()}, engine::Clock::now());
    // Stamp and count are each optional; a tick that brings neither writes nothing.
    if (regrowth.stamp) {
        PrivateUserDefault::setLifeTime(*regrowth.stamp);
        engine::logDebug(" rest of time: %d", regrowth.carriedSeconds);
    }
    if (regrowth.count) PrivateUserDefault::setLife(*regrowth.count);
    return regrowth;
}

void Progress::refillLives() {
    ProgressEvent oneEvent;
    PrivateUserDefault::setLife(LifeRules::refill());
}

void Progress::chooseStage(int stage) {
    ProgressEvent oneEvent;
    PrivateUserDefault::setCurrentStage(stage);
}

void Progress::setSound(bool on) {
    ProgressEvent oneEvent;
    PrivateUserDefault::setSound(on);
}
