/*
 * Plays the daily puzzle through DailyProgress::recordPlay, with a new GameHarness in each test,
 * and checks what is judged, kept and counted. The returned verdict is compared with later answers
 * from resultOf and streaks, and one test also reads the SQLite file over a second connection. The
 * dates are passed in as arguments, so a test can skip days or go back without waiting.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "engine/platform/UserDefault.h"
#include "game/rules/CalendarDate.h"
#include "game/save/DailyProgress.h"
#include "tests/game/support/GameHarness.h"

namespace {

// The keys read back below spell this date as 20270103, so the two have to change together.
const CalendarDate kToday = *CalendarDate::parse("2027-01-03");
constexpr int kPar = 8;

// The integer another connection reads under key; -1 when the key is absent.
long long storedValue(const std::string& databasePath, const std::string& key) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(databasePath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT value FROM entries WHERE key = ?", -1, &statement, nullptr);
    sqlite3_bind_text(statement, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    const long long value = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
    // The value is already copied out. The statement goes before the connection because
    // sqlite3_close refuses to close while one is still open.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return value;
}

TEST(DailySave, TheDaysFirstFinishedPlayIsStoredAndLaterOnesArePractice) {
    GameHarness game;
    const DailyProgress::Verdict first = DailyProgress::recordPlay(kToday, kToday, 9, kPar);
    EXPECT_EQ(first.stars, 2);
    EXPECT_TRUE(first.counted);
    EXPECT_EQ(first.streaks.played, 1);
    EXPECT_EQ(first.streaks.threeStars, 0);

    // Eight turns meet the par of 8 and earn three stars, but the day already has its result, so
    // the three-star streak stays at 0.
    const DailyProgress::Verdict again = DailyProgress::recordPlay(kToday, kToday, 8, kPar);
    EXPECT_EQ(again.stars, 3);
    EXPECT_FALSE(again.counted);
    EXPECT_EQ(again.streaks.threeStars, 0);

    // What another program reads, under the puzzle's own keys; the stages' keys untouched.
    engine::UserDefault::destroyInstance();
    EXPECT_EQ(storedValue(game.databasePath(), "Tessolin_DailyTurnsOn20270103"), 9);
    EXPECT_EQ(storedValue(game.databasePath(), "Tessolin_DailyStarsOn20270103"), 2);
    EXPECT_EQ(storedValue(game.databasePath(), "Tessolin_DailyLastDay"), kToday.daysSinceEpoch());
    EXPECT_EQ(storedValue(game.databasePath(), "Tessolin_DailyPlayStreak"), 1);
    EXPECT_EQ(storedValue(game.databasePath(), "Tessolin_BestStage"), -1);
    EXPECT_EQ(storedValue(game.databasePath(), "Tessolin_CurrentLife"), -1);
    const auto result = DailyProgress::resultOf(kToday);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->turns, 9);
    EXPECT_EQ(result->stars, 2);
}

TEST(DailySave, PastDaysArePracticeAndAFailureCountsAsPlayed) {
    GameHarness game;
    const CalendarDate yesterday = kToday.plusDays(-1);
    // The puzzle's day comes first and the current day second. They differ here, so even a play at
    // par is not kept.
    const DailyProgress::Verdict past = DailyProgress::recordPlay(yesterday, kToday, kPar, kPar);
    EXPECT_FALSE(past.counted);
    EXPECT_FALSE(DailyProgress::resultOf(yesterday));

    const DailyProgress::Verdict failed = DailyProgress::recordPlay(kToday, kToday, kPar + 3, kPar);
    EXPECT_EQ(failed.stars, 0);
    EXPECT_TRUE(failed.counted);
    EXPECT_EQ(failed.streaks.played, 1);
    EXPECT_EQ(DailyProgress::resultOf(kToday)->stars, 0);
}

TEST(DailySave, StreaksRunOverDaysInARowAndSurviveAClockMovedBack) {
    GameHarness game;
    for (int k = 0; k < 3; ++k) DailyProgress::recordPlay(kToday.plusDays(k), kToday.plusDays(k), kPar, kPar);
    EXPECT_EQ(DailyProgress::streaks().played, 3);
    EXPECT_EQ(DailyProgress::streaks().threeStars, 3);

    // The clock goes back to a day never played: its result is kept, the streaks are not touched.
    const CalendarDate earlier = kToday.plusDays(-4);
    // Four days before 3 January is 30 December, which lies before the whole run of 3 to 5
    // January.
    EXPECT_TRUE(DailyProgress::recordPlay(earlier, earlier, kPar + 2, kPar).counted);
    EXPECT_EQ(DailyProgress::streaks().played, 3);
    EXPECT_EQ(DailyProgress::streaks().threeStars, 3);

    // A missed day: the next play starts again.
    const DailyProgress::Verdict later = DailyProgress::recordPlay(kToday.plusDays(4), kToday.plusDays(4), kPar, kPar);
    // The run ended on 5 January and this play is on 7 January. The streak restarts at 1, not 0,
    // because the play itself counts.
    EXPECT_EQ(later.streaks.played, 1);
    EXPECT_EQ(later.streaks.threeStars, 1);
}

}  // namespace
