#pragma once
#include <optional>

#include "game/rules/CalendarDate.h"
#include "game/rules/DailyStreaks.h"

// The save of the day's puzzle, beside the stages' progress and with keys of its own: each
// day's counted result and the streaks. Only the first finished play of a puzzle on its own
// day counts; later plays and the past days' puzzles are practice and store nothing. Everything
// one play stores is one transaction.
class DailyProgress {
public:
    DailyProgress() = delete;

    struct Result {
        int turns;
        int stars;
    };

    struct Verdict {
        int stars;
        bool counted;          // the day's first finished play, now stored
        DailyStreaks streaks;  // as shown today, after this play
    };

    // Judges a finished play of the puzzle of `day` on `today` against its par; the play is no
    // longer in progress.
    static Verdict recordPlay(const CalendarDate& day, const CalendarDate& today, int turns, int par);
    // The counted result of the day's puzzle; nullopt while it has none.
    static std::optional<Result> resultOf(const CalendarDate& day);
    static DailyStreaks streaks();
};
