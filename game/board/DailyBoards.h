#pragma once
#include <map>
#include <optional>

#include "game/rules/CalendarDate.h"
#include "game/rules/Play.h"
#include "game/rules/Stage.h"

// The day's puzzles the game has made, by date: each is made once, when it is first asked for.
class DailyBoards {
public:
    // The puzzle of the day as a board to play; nullopt (logged once) when none could be made.
    std::optional<Play::Board> boardOf(const CalendarDate& day);
    std::optional<int> parOf(const CalendarDate& day);

private:
    const Stage* stageOf(const CalendarDate& day);

    std::map<int, std::optional<Stage>> _made;  // by YYYYMMDD
};
