#include "game/board/DailyBoards.h"

#include "engine/platform/Log.h"
#include "game/rules/DailyPuzzle.h"

const Stage* DailyBoards::stageOf(const CalendarDate& day) {
    auto found = _made.find(day.number());
    if (found == _made.end()) {
        found = _made.emplace(day.number(), DailyPuzzle::forDate(day)).first;
        if (!found->second) engine::log("Daily: no puzzle could be made for %s", day.text().c_str());
    }
    return found->second ? &*found->second : nullptr;
}

std::optional<Play::Board> DailyBoards::boardOf(const CalendarDate& day) {
    const Stage* stage = stageOf(day);
    if (!stage) return std::nullopt;
    Play::Board board{stage->number, stage->board.size(), {}, stage->best};
    for (int i = 0; i < stage->board.cellCount(); ++i) board.colours.push_back(stage->board.colourAt(i));
    return board;
}

std::optional<int> DailyBoards::parOf(const CalendarDate& day) {
    const Stage* stage = stageOf(day);
    return stage ? std::optional<int>(stage->best) : std::nullopt;
}
