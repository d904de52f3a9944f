/*
 * Judges daily plays and keeps their results and streaks through PrivateUserDefault. The stored
 * result is itself what stops a second play of the day from counting, and new streaks are worked
 * out from the stored ones before they are overwritten.
 */
#include "game/save/DailyProgress.h"

#include "game/rules/StageRules.h"
#include "game/save/PrivateUserDefault.h"
#include "game/save/Progress.h"
#include "game/save/ProgressEvent.h"

DailyProgress::Verdict DailyProgress::recordPlay(const CalendarDate& day, const CalendarDate& today, int turns,
                                                 int par) {
    // Opened ahead of forgetPlay, so that ending the play and storing its result fall into one
    // event.
    ProgressEvent onePlay;
    Progress::forgetPlay();
    const int stars = StageRules::starsForTurns(par, turns);
    if (!(day == today) || resultOf(day)) return {stars, false, streaks().shownOn(today)};
    PrivateUserDefault::setDailyResult(day.number(), turns, stars);
    const DailyStreaks after = streaks().afterPlay(day, stars);
    PrivateUserDefault::setDailyStreaks(after.lastDay, after.played, after.threeStars);
    return {stars, true, after.shownOn(today)};
}

std::optional<DailyProgress::Result> DailyProgress::resultOf(const CalendarDate& day) {
    const int turns = PrivateUserDefault::getDailyTurns(day.number());
    // Zero turns mean no result, so only a positive count blocks later plays.
    if (turns <= 0) return std::nullopt;
    return Result{turns, PrivateUserDefault::getDailyStars(day.number())};
}

DailyStreaks DailyProgress::streaks() {
    const std::optional<long long> lastDay = PrivateUserDefault::getDailyLastDay();
    if (!lastDay) return DailyStreaks{};
    return DailyStreaks{*lastDay, PrivateUserDefault::getDailyPlayStreak(), PrivateUserDefault::getDailyStarStreak()};
}
