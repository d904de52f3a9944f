#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/rules/CalendarDate.h"
#include "game/rules/Colours.h"
#include "game/rules/DailyPuzzle.h"
#include "tools/stages/BreadthFirstSearch.h"
#include "tools/stages/StageChecker.h"
#include "tools/stages/StageFile.h"

namespace {

constexpr std::size_t kBreadthFirstLimit = 3'000'000;
constexpr int kDays = 30;

Stage puzzleOf(const char* text) { return *DailyPuzzle::forDate(*CalendarDate::parse(text)); }

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A month of puzzles: each its own board of the designed side with all five colours, its par
// proven again by the plain breadth-first search, its line clearing it in par taps under the
// game's three passes a tap.
TEST(DailyPuzzle, AMonthOfDifferentBoardsEachProvenAndClearedByItsLine) {
    const CalendarDate first = *CalendarDate::parse("2027-01-03");
    std::set<std::vector<int>> boards;
    for (int k = 0; k < kDays; ++k) {
        const CalendarDate date = first.plusDays(k);
        const auto stage = DailyPuzzle::forDate(date);
        ASSERT_TRUE(stage) << date.text();
        const Board& board = stage->board;
        EXPECT_EQ(stage->number, date.number());
        EXPECT_EQ(board.size(), DailyPuzzle::designFor(date.weekday()).size) << date.text();
        EXPECT_GE(board.size(), 8);
        EXPECT_LE(board.size(), 12);
        for (int colour = Colours::kFirst; colour <= Colours::kLast; ++colour) {
            EXPECT_FALSE(board.cellsOfColour(colour).empty()) << date.text() << " lacks colour " << colour;
        }
        std::vector<int> cells;
        for (int i = 0; i < board.cellCount(); ++i) cells.push_back(board.colourAt(i));
        boards.insert(cells);

        EXPECT_EQ(BreadthFirstSearch(board, stage->number, kBreadthFirstLimit).solve().taps, stage->best)
            << date.text();
        ASSERT_EQ(static_cast<int>(stage->line.size()), stage->best) << date.text();
        CellSet region = board.startingRegion();
        for (int colour : stage->line) region = board.tap(region, stage->number, colour);
        EXPECT_TRUE(board.isClear(region)) << date.text();
    }
    EXPECT_EQ(static_cast<int>(boards.size()), kDays);
}

TEST(DailyPuzzle, SomeDaysHaveInertBlocks) {
    int withInert = 0;
    const CalendarDate first = *CalendarDate::parse("2027-01-04");
    for (int k = 0; k < 7; ++k) {
        const Stage stage = *DailyPuzzle::forDate(first.plusDays(k));
        withInert += !stage.board.cellsOfColour(Colours::kInert).empty();
    }
    EXPECT_GT(withInert, 0);
    EXPECT_LT(withInert, 7);
}

// The same date gives the same bytes in this build and in every other: the files beside this
// test were written by the stage tool, and the page's build is compared with them too.
TEST(DailyPuzzle, EachKeptDayIsMadeAgainByteForByte) {
    const std::filesystem::path kept = std::filesystem::path(TESSOLIN_SOURCE_DIR) / "tests/tools/daily";
    int compared = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kept)) {
        if (entry.path().extension() != ".plist") continue;
        const std::string day = entry.path().stem().string();
        EXPECT_EQ(StageFile::toXml(puzzleOf(day.c_str())), readFile(entry.path())) << day;
        EXPECT_EQ(StageChecker::problemsOfFile(entry.path().string()), std::vector<std::string>{}) << day;
        ++compared;
    }
    EXPECT_GE(compared, 3);
}

}  // namespace

namespace {

// Made a candidate at a time, as the game does over frames, a day comes out as made at once.
TEST(DailyPuzzle, StepByStepMakesTheSamePuzzleInSeveralSteps) {
    for (const char* day : {"2027-01-04", "2027-01-10"}) {
        DailyPuzzle puzzle(*CalendarDate::parse(day));
        int steps = 1;
        while (!puzzle.makeStep()) {
            EXPECT_FALSE(puzzle.result()) << day;
            ++steps;
        }
        EXPECT_GT(steps, 1) << day;
        EXPECT_EQ(StageFile::toXml(*puzzle.result()), StageFile::toXml(puzzleOf(day))) << day;
    }
}

}  // namespace
