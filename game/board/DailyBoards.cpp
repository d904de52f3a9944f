/*
 * Keeps each day's puzzle once made, including the fact that none could be made. Work ahead is
 * held apart in _ahead and moves into _made when its last step is done. A request for a day takes
 * the kept result, finishes the work under way for that day, or makes the puzzle on the spot.
 */
#include "game/board/DailyBoards.h"

#include "engine/platform/Log.h"

bool DailyBoards::makeAhead(const CalendarDate& day) {
    if (_made.count(day.number()) || (_ahead && _ahead->date() == day)) return false;
    // Replaces unfinished work for another day, whose steps so far are lost.
    _ahead.emplace(day);
    return true;
}

bool DailyBoards::stepAhead() {
    if (!_ahead) return false;
    if (!_ahead->makeStep()) return true;
    // Kept before the reset, which destroys the maker that date and result are read from.
    keep(_ahead->date(), _ahead->result());
    _ahead.reset();
    return false;
}

void DailyBoards::keep(const CalendarDate& day, std::optional<Stage> stage) {
    if (!stage) engine::log("Daily: no puzzle could be made for %s", day.text().c_str());
    _made[day.number()] = std::move(stage);
}

const Stage* DailyBoards::stageOf(const CalendarDate& day) {
    // A failed day has an entry too, an empty one, so it is neither tried nor logged again.
    if (!_made.count(day.number())) {
        if (_ahead && _ahead->date() == day) {
            while (stepAhead()) {
            }
        } else {
            keep(day, DailyPuzzle::forDate(day));
        }
    }
    const std::optional<Stage>& stage = _made.at(day.number());
    return stage ? &*stage : nullptr;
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
