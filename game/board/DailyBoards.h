#pragma once
#include <map>
#include <optional>

#include "game/rules/CalendarDate.h"
#include "game/rules/DailyPuzzle.h"
#include "game/rules/Play.h"
#include "game/rules/Stage.h"

// The day's puzzles the game has made, by date. One day can be made ahead, a candidate a
// frame, so that opening it later costs no long pause; any other day is made when first asked
// for.
class DailyBoards {
public:
    // The puzzle of the day as a board to play; nullopt (logged once) when none could be made.
    std::optional<Play::Board> boardOf(const CalendarDate& day);
    std::optional<int> parOf(const CalendarDate& day);

    // Starts making the day's puzzle ahead; false when it is made or being made already.
    bool makeAhead(const CalendarDate& day);
    // One step of the work ahead; false once nothing is left to do.
    bool stepAhead();

private:
    const Stage* stageOf(const CalendarDate& day);
    void keep(const CalendarDate& day, std::optional<Stage> stage);

    std::map<int, std::optional<Stage>> _made;  // by YYYYMMDD
    std::optional<DailyPuzzle> _ahead;
};
