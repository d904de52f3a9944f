#pragma once

#include <optional>

#include "game/rules/Board.h"
#include "game/rules/CalendarDate.h"
#include "game/rules/DailyRandom.h"
#include "game/rules/Stage.h"

// The day's puzzle: one board for each calendar day, the same on every build, made from the
// date alone with the day's own random numbers and integer arithmetic. Its side is 8 to 12 with
// all five colours, some days have inert blocks, and its par is the solver's proven minimum with
// a line of par taps kept. Difficulty follows the week: of a few candidates the one kept is the
// one the reference player clears about as often as the weekday asks, from most plays on
// Monday to fewest on Sunday. The stage number is the date as YYYYMMDD, which plays three
// passes a tap as any ordinary stage.
//
// A puzzle is made candidate by candidate, so that a front end can spread the work over frames:
// makeStep() judges one candidate board (a few milliseconds), forDate() makes a whole day at once.
class DailyPuzzle {
public:
    struct DayDesign {
        int size;
        int clumping;      // percent chance that a block copies its left or upper neighbour
        int inertPercent;  // of blocks made inert, in mirrored pairs
        int clearPercent;  // of plays the reference player clears with a star or better
    };

    explicit DailyPuzzle(const CalendarDate& date);

    // Judges the next candidate; true once the day's puzzle is made (or cannot be).
    bool makeStep();
    // The day's puzzle once made; nullopt before, or if no board of the day's design could be
    // proven, which no date tried has met.
    std::optional<Stage> result() const;
    const CalendarDate& date() const { return _date; }

    static std::optional<Stage> forDate(const CalendarDate& date);
    static DayDesign designFor(CalendarDate::Weekday weekday);
    // The day whose puzzle has this stage number; nullopt for the stages of the map and
    // numbers that name no day.
    static std::optional<CalendarDate> dateOfStage(int stageNumber);

private:
    struct Candidate {
        Stage stage;
        int miss;  // percent of plays away from the design's clear share
    };

    static Board randomBoard(const DayDesign& design, DailyRandom& random);
    static std::optional<Candidate> judge(const Board& board, int number, const DayDesign& design,
                                          std::uint64_t playSeed);
    bool isMade() const;

    CalendarDate _date;
    DayDesign _design;
    DailyRandom _random;
    std::optional<Candidate> _closest;
    int _attempts = 0;
    int _judged = 0;
};
