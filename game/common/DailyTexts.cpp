/*
 * Builds the daily puzzle's two captions, picking Japanese or English wording at each call and
 * keeping no state between calls.
 */
#include "game/common/DailyTexts.h"

#include "engine/base/Types.h"
#include "game/common/CommonFunction.h"

std::string DailyTexts::title(const CalendarDate& day) {
    return (CommonFunction::isJapanese() ? "デイリー " : "Daily ") + day.text();
}

std::string DailyTexts::streaks(const DailyStreaks& streaks) {
    const bool japanese = CommonFunction::isJapanese();
    if (streaks.played == 0) return japanese ? "今日から連続記録をはじめよう" : "Play today to start a streak";
    if (japanese) return engine::stringFormat("%d 日連続・星 3 つ %d 日連続", streaks.played, streaks.threeStars);
    // A single played day with no three-star run reads "1 day in a row, 0 with three stars".
    return engine::stringFormat("%d %s in a row, %d with three stars", streaks.played,
                                streaks.played == 1 ? "day" : "days", streaks.threeStars);
}
