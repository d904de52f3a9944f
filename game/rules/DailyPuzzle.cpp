#include "game/rules/DailyPuzzle.h"

#include <optional>
#include <random>
#include <utility>
#include <vector>

#include "game/rules/Colours.h"
#include "game/rules/Player.h"
#include "game/rules/SearchLimitError.h"
#include "game/rules/Solver.h"
#include "game/rules/StageRules.h"

namespace {

// Candidates tried at most; the first within kCloseEnough percent of the design wins, else the closest.
constexpr int kCandidates = 12;
// Boards that cannot be a puzzle (a colour missing, a block walled off, a proof too long) do not
// count towards kCandidates; past this many tries the day has no puzzle.
constexpr int kMaxCandidates = 400;
constexpr int kCloseEnough = 5;
constexpr int kPlays = 60;
constexpr int kMinPar = 6;
// Candidates whose proof needs more states are skipped, so that a day is quick to make.
constexpr std::size_t kMaxProofStates = 60'000;
// Mixed into each date's seed, so that the puzzle's numbers are its own.
constexpr std::uint64_t kSeedSalt = 0x546573736f6c696eu;

}  // namespace

std::optional<CalendarDate> DailyPuzzle::dateOfStage(int stageNumber) {
    if (stageNumber <= StageRules::kStageCount) return std::nullopt;
    return CalendarDate::fromNumber(stageNumber);
}

DailyPuzzle::DayDesign DailyPuzzle::designFor(CalendarDate::Weekday weekday) {
    static constexpr DayDesign kWeek[] = {
        {8, 30, 0, 88},   // Monday
        {9, 28, 0, 80},   // Tuesday
        {9, 24, 6, 72},   // Wednesday
        {10, 24, 0, 64},  // Thursday
        {10, 20, 8, 56},  // Friday
        {11, 20, 0, 48},  // Saturday
        {12, 18, 8, 40},  // Sunday
    };
    return kWeek[weekday];
}

Board DailyPuzzle::randomBoard(const DayDesign& design, DailyRandom& random) {
    const int n = design.size;
    std::vector<std::uint8_t> colours(n * n);
    for (int i = 0; i < n * n; ++i) {
        const bool hasLeft = i % n > 0;
        const bool hasUp = i >= n;
        int colour = Colours::kFirst + random.below(Colours::kCount);
        if ((hasLeft || hasUp) && random.below(100) < design.clumping) {
            const bool fromLeft = hasLeft && (!hasUp || random.below(2) == 0);
            colour = colours[fromLeft ? i - 1 : i - n];
        }
        colours[i] = static_cast<std::uint8_t>(colour);
    }
    const int pairs = n * n * design.inertPercent / 200;
    for (int k = 0; k < pairs; ++k) {
        const int row = 1 + random.below(n - 1);
        const int column = random.below(n);
        colours[row * n + column] = Colours::kInert;
        colours[row * n + (n - 1 - column)] = Colours::kInert;
    }
    return Board(n, std::move(colours));
}

// The candidate with its miss, or nullopt when the board cannot be the day's puzzle.
std::optional<DailyPuzzle::Candidate> DailyPuzzle::judge(const Board& board, int number, const DayDesign& design,
                                                         std::uint64_t playSeed) {
    if (board.colourAt(0) == Colours::kInert || !board.everyBlockReachable()) return std::nullopt;
    for (int colour = Colours::kFirst; colour <= Colours::kLast; ++colour) {
        if (board.cellsOfColour(colour).empty()) return std::nullopt;
    }
    Solution solution;
    try {
        solution = Solver(board, number, kMaxProofStates).solve();
    } catch (const SearchLimitError&) {
        return std::nullopt;
    }
    if (solution.taps < kMinPar) return std::nullopt;
    // The engine's numbers are fixed by the standard; only its distributions are not, and none is used.
    std::mt19937_64 plays(playSeed);
    Player::Memo memo;
    int clears = 0;
    for (int k = 0; k < kPlays; ++k) {
        clears += Player::reference().play(board, number, StageRules::targetTurns(solution.taps), plays, memo) != 0;
    }
    const int clearPercent = clears * 100 / kPlays;
    const int miss =
        clearPercent > design.clearPercent ? clearPercent - design.clearPercent : design.clearPercent - clearPercent;
    return Candidate{Stage{number, board, solution.taps, std::move(solution.colours)}, miss};
}

DailyPuzzle::DailyPuzzle(const CalendarDate& date)
    : _date(date), _design(designFor(date.weekday())), _random(kSeedSalt ^ static_cast<std::uint64_t>(date.number())) {}

bool DailyPuzzle::isMade() const {
    return _attempts >= kMaxCandidates || _judged >= kCandidates || (_closest && _closest->miss <= kCloseEnough);
}

bool DailyPuzzle::makeStep() {
    if (isMade()) return true;
    ++_attempts;
    const Board board = randomBoard(_design, _random);
    std::optional<Candidate> candidate = judge(board, _date.number(), _design, _random.next());
    if (candidate) {
        ++_judged;
        if (!_closest || candidate->miss < _closest->miss) _closest = std::move(candidate);
    }
    return isMade();
}

std::optional<Stage> DailyPuzzle::result() const {
    if (!isMade() || !_closest) return std::nullopt;
    return _closest->stage;
}

std::optional<Stage> DailyPuzzle::forDate(const CalendarDate& date) {
    DailyPuzzle puzzle(date);
    while (!puzzle.makeStep()) {
    }
    return puzzle.result();
}
