#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/UserDefault.h"
#include "engine/plugin/NoteHost.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ScrollView.h"
#include "game/menus/SelectionLayer.h"
#include "game/rules/Play.h"
#include "game/save/PrivateUserDefault.h"
#include "game/save/Progress.h"
#include "game/scene/GameScene.h"
#include "tests/game/support/GameHarness.h"

namespace {
// key -> (type, value) as the store's database holds them.
std::map<std::string, std::pair<std::string, long long>> rawEntries(const std::string& databasePath) {
    std::map<std::string, std::pair<std::string, long long>> entries;
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(databasePath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT key, type, value FROM entries", -1, &statement, nullptr), SQLITE_OK);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        entries[reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))] = {
            reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)), sqlite3_column_int64(statement, 2)};
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return entries;
}
}  // namespace

TEST(SaveStore, FreshInstallationGivesTheDefaults) {
    GameHarness game;
    EXPECT_TRUE(PrivateUserDefault::getSound());
    EXPECT_EQ(PrivateUserDefault::getCurrentStage(), 1);
    EXPECT_EQ(PrivateUserDefault::getBestStage(), 0);
    EXPECT_EQ(PrivateUserDefault::getLife(), 5);
    EXPECT_EQ(PrivateUserDefault::getLifeTime(), 0);
    for (int stage : {1, 7, 17, 100}) {
        EXPECT_EQ(PrivateUserDefault::getStar(stage), 0) << stage;
        EXPECT_EQ(PrivateUserDefault::getBestTurns(stage), 0) << stage;
    }
}

// Each write lands in the database under its raw key ("Tessolin_" and the setting's name, a
// stage's number in full) and type, and a stored value that equals zero or false is read back
// as itself, not as the default.
TEST(SaveStore, WritesAreStoredUnderTheirRawKeysAndTypes) {
    GameHarness game;
    PrivateUserDefault::setSound(false);
    PrivateUserDefault::setCurrentStage(0);
    PrivateUserDefault::setBestStage(41);
    PrivateUserDefault::setLife(0);
    PrivateUserDefault::setLifeTime(1767225600);
    PrivateUserDefault::setStar(12, 3);
    PrivateUserDefault::setStar(1, 0);
    PrivateUserDefault::setBestTurns(12, 9);

    // Nothing is cached: a reopened store reads the same values.
    engine::UserDefault::destroyInstance();
    EXPECT_FALSE(PrivateUserDefault::getSound());
    EXPECT_EQ(PrivateUserDefault::getCurrentStage(), 0);
    EXPECT_EQ(PrivateUserDefault::getBestStage(), 41);
    EXPECT_EQ(PrivateUserDefault::getLife(), 0);
    EXPECT_EQ(PrivateUserDefault::getLifeTime(), 1767225600);
    EXPECT_EQ(PrivateUserDefault::getStar(12), 3);
    EXPECT_EQ(PrivateUserDefault::getStar(1), 0);
    EXPECT_EQ(PrivateUserDefault::getStar(2), 0);
    EXPECT_EQ(PrivateUserDefault::getBestTurns(12), 9);
    EXPECT_EQ(PrivateUserDefault::getStar(12), 3);  // a key beside the stars, not over them

    const auto entries = rawEntries(game.databasePath());
    const std::map<std::string, std::pair<std::string, long long>> expected = {
        {"Tessolin_Sound", {"bool", 0}},
        {"Tessolin_CurrentStage", {"int", 0}},
        {"Tessolin_BestStage", {"int", 41}},
        {"Tessolin_CurrentLife", {"int", 0}},
        {"Tessolin_LifeTime", {"int", 1767225600}},
        {"Tessolin_StarWithStage12", {"int", 3}},
        {"Tessolin_StarWithStage1", {"int", 0}},
        {"Tessolin_BestTurnsWithStage12", {"int", 9}},
    };
    ASSERT_EQ(entries.size(), expected.size());
    for (const auto& [key, entry] : expected) {
        ASSERT_TRUE(entries.count(key)) << key;
        EXPECT_EQ(entries.at(key), entry) << key;
    }
}

// A write is on disk before the call returns: another connection sees it at once.
TEST(SaveStore, EveryWriteIsVisibleToAnotherReaderAtOnce) {
    GameHarness game;
    PrivateUserDefault::setLife(2);
    EXPECT_EQ(rawEntries(game.databasePath()).at("Tessolin_CurrentLife").second, 2);
    PrivateUserDefault::setLife(3);
    EXPECT_EQ(rawEntries(game.databasePath()).at("Tessolin_CurrentLife").second, 3);
}

namespace {
// Another program's write into the save while the game is closed: the store is closed first,
// and the next read opens it again, as the game's launch does.
void storeRaw(const std::string& databasePath, const std::string& key, long long value) {
    engine::UserDefault::destroyInstance();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(databasePath.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO entries (key, type, value) VALUES (?1, 'int', ?2)", -1,
                                 &statement, nullptr),
              SQLITE_OK);
    sqlite3_bind_text(statement, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(statement, 2, value);
    EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE);
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

// A value another program (or a damaged or edited save) left in the store, and what the game
// must read instead; the stamp is given relative to the clock.
struct StoredValue {
    const char* name;
    const char* key;
    long long stored;
    int (*read)();
    long long expected;
    bool relativeToNow = false;
};
void PrintTo(const StoredValue& c, std::ostream* out) { *out << c.name; }

const StoredValue kStoredValues[] = {
    {"LivesAboveFive", "Tessolin_CurrentLife", 99, PrivateUserDefault::getLife, 5},
    {"NegativeLives", "Tessolin_CurrentLife", -5, PrivateUserDefault::getLife, 0},
    {"LivesBeyondAnInt", "Tessolin_CurrentLife", 1LL << 31, PrivateUserDefault::getLife, 5},
    {"BestStageMinusOne", "Tessolin_BestStage", -1, PrivateUserDefault::getBestStage, 0},
    {"BestStageLargestInt", "Tessolin_BestStage", 2147483647, PrivateUserDefault::getBestStage, 100},
    {"BestStageSmallestInt", "Tessolin_BestStage", -2147483648LL, PrivateUserDefault::getBestStage, 0},
    {"FourStars", "Tessolin_StarWithStage7", 4, [] { return PrivateUserDefault::getStar(7); }, 3},
    {"NegativeStars", "Tessolin_StarWithStage7", -1, [] { return PrivateUserDefault::getStar(7); }, 0},
    {"NegativeBestTurns", "Tessolin_BestTurnsWithStage7", -4, [] { return PrivateUserDefault::getBestTurns(7); }, 0},
    {"BestTurnsBeyondAnyPar", "Tessolin_BestTurnsWithStage7", 2147483647,
     [] { return PrivateUserDefault::getBestTurns(7); }, 1002},
    // On a stage of par 3 a clear takes 3 to 5 turns.
    {"BestTurnsBelowTheStagesPar", "Tessolin_BestTurnsWithStage7", 1,
     [] { return PrivateUserDefault::getBestTurns(7, 3); }, 3},
    {"BestTurnsBeyondTheStagesOneStarLimit", "Tessolin_BestTurnsWithStage7", 9,
     [] { return PrivateUserDefault::getBestTurns(7, 3); }, 5},
    {"NegativeBestTurnsOnAKnownStage", "Tessolin_BestTurnsWithStage7", -2,
     [] { return PrivateUserDefault::getBestTurns(7, 3); }, 0},
    {"PeriodStartFarInTheFuture", "Tessolin_LifeTime", 1000000, PrivateUserDefault::getLifeTime, 0, true},
};

class StoredValueTest : public testing::TestWithParam<StoredValue> {};
}  // namespace

TEST_P(StoredValueTest, IsBroughtIntoItsRangeWithOneLogLine) {
    const StoredValue& c = GetParam();
    GameHarness game;
    PrivateUserDefault::setSound(true);  // makes the store's file
    const long long now = game.now();
    storeRaw(game.databasePath(), c.key, c.relativeToNow ? now + c.stored : c.stored);
    const long long expected = c.relativeToNow ? now + c.expected : c.expected;
    for (int read = 0; read < 3; ++read) EXPECT_EQ(c.read(), expected);
    int lines = 0;
    for (const std::string& line : game.logLines()) lines += line.find(c.key) != std::string::npos;
    EXPECT_EQ(lines, 1);
}

INSTANTIATE_TEST_SUITE_P(Values, StoredValueTest, testing::ValuesIn(kStoredValues),
                         [](const auto& info) { return std::string(info.param.name); });

// A clock that went back a little leaves a stamp ahead of it: that is the clock's doing, not a
// bad value, and the wait shows more than ten minutes until the clock catches up.
TEST(SaveStore, AStampLessThanAPeriodAheadIsKept) {
    GameHarness game;
    PrivateUserDefault::setLifeTime(static_cast<int>(game.now() + 100));
    EXPECT_EQ(PrivateUserDefault::getLifeTime(), game.now() + 100);
}

// With whatever best stage the store holds, stage 1 opens and the map launches.
TEST(SaveStore, NoStoredBestStageLocksTheMap) {
    for (long long best : {-1LL, 2147483647LL, -2147483648LL}) {
        SCOPED_TRACE(best);
        GameHarness game;
        PrivateUserDefault::setSound(true);
        storeRaw(game.databasePath(), "Tessolin_BestStage", best);
        ASSERT_TRUE(game.launch());
        auto* map = static_cast<engine::ScrollView*>(
            game.hub()->getSelectionLayer()->getChildByTag(SelectionLayer::kTagScrollView));
        int openPinsOfStageOne = 0;
        for (engine::Node* menu : map->getContainer()->getChildByTag(SelectionLayer::kTagStrip)->getChildren())
            for (engine::Node* item : menu->getChildren())
                openPinsOfStageOne += item->getTag() == 1 && static_cast<engine::MenuItemSprite*>(item)->isEnabled();
        EXPECT_GE(openPinsOfStageOne, 1);
    }
}

namespace {
// One event of the game and the key its last write goes to: the file refuses that write (a
// trigger stands in for an I/O error or a kill between the writes), so an event written in
// pieces would leave its first writes in the file without the last.
struct OneEvent {
    const char* name;
    const char* refusedKey;
    void (*happen)();
    std::vector<std::string> keysOfTheEvent;
};
void PrintTo(const OneEvent& c, std::ostream* out) { *out << c.name; }

// A play of the stage with the turns made, on a 2 x 2 board of the par.
Play playOf(int stage, int turns, int best) {
    Play play = *Play::start({stage, 2, {1, 2, 2, 1}, best});
    for (int turn = 0; turn < turns; ++turn) play.tap(1);
    return play;
}

const OneEvent kEvents[] = {
    {"ALifeSpentFromAFullSupply",
     "Tessolin_CurrentLife",
     [] { Progress::spendLife(); },
     {"Tessolin_LifeTime", "Tessolin_CurrentLife"}},
    {"AClearThatImprovesEverything",
     "Tessolin_BestTurnsWithStage3",
     [] { Progress::recordPlay(playOf(3, 4, 4)); },
     {"Tessolin_BestStage", "Tessolin_StarWithStage3", "Tessolin_BestTurnsWithStage3"}},
    {"AFailureFromAFullSupply",
     "Tessolin_CurrentLife",
     [] { Progress::recordPlay(playOf(2, 9, 4)); },
     {"Tessolin_LifeTime", "Tessolin_CurrentLife"}},
    {"TheFirstTapOfAPlay",
     "Tessolin_PlayStage",
     [] { Progress::keepPlay(playOf(2, 1, 4)); },
     {"Tessolin_PlayTaps0", "Tessolin_PlayTurns", "Tessolin_PlayBoard", "Tessolin_PlayStage"}},
};

class OneEventTest : public testing::TestWithParam<OneEvent> {};
}  // namespace

TEST_P(OneEventTest, IsWrittenWholeOrNotAtAll) {
    const OneEvent& event = GetParam();
    GameHarness game;
    PrivateUserDefault::setBestStage(2);
    PrivateUserDefault::setSound(true);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(game.databasePath().c_str(), &other), SQLITE_OK);
    const std::string trigger = std::string("CREATE TRIGGER refuse BEFORE INSERT ON entries WHEN NEW.key = '") +
                                event.refusedKey + "' BEGIN SELECT RAISE(ABORT, 'refused'); END";
    ASSERT_EQ(sqlite3_exec(other, trigger.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    const auto before = rawEntries(game.databasePath());
    event.happen();
    EXPECT_EQ(rawEntries(game.databasePath()), before) << "a part of the event is in the file";

    ASSERT_EQ(sqlite3_exec(other, "DROP TRIGGER refuse", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    game.advanceClock(1);
    game.advance(0.1f);
    const auto after = rawEntries(game.databasePath());
    for (const std::string& key : event.keysOfTheEvent) EXPECT_EQ(after.count(key), 1u) << key;
}

INSTANTIATE_TEST_SUITE_P(Events, OneEventTest, testing::ValuesIn(kEvents),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {
// The text of the host's note on screen; "" when none shows.
std::string shownNote() {
    engine::Node* note = engine::Director::getInstance()->getRunningScene()->getChildByTag(0x7e57);
    if (!note) return "";
    for (engine::Node* child : note->getChildren())
        if (auto* label = dynamic_cast<engine::Label*>(child)) return label->getString();
    return "";
}

struct KeptAsideNote {
    const char* language;
    const char* text;
};
void PrintTo(const KeptAsideNote& c, std::ostream* out) { *out << c.language; }

class KeptAsideNoteTest : public testing::TestWithParam<KeptAsideNote> {};
}  // namespace

// While another program holds the save, the first event kept aside tells the player so in the
// window, once; the next events while it still waits say nothing more; once the store has taken
// everything, a new hold is told again.
TEST_P(KeptAsideNoteTest, IsShownOnceWhileChangesWait) {
    GameHarness game({.language = GetParam().language});
    ASSERT_TRUE(game.launch());
    engine::HostActivity::setInstance(std::make_unique<engine::NoteHost>());
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(game.databasePath().c_str(), &other), SQLITE_OK);
    for (int hold = 1; hold <= 2; ++hold) {
        SCOPED_TRACE(hold);
        ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        game.advance(3.0f);
        ASSERT_EQ(shownNote(), "");
        Progress::chooseStage(3);
        EXPECT_EQ(shownNote(), GetParam().text);
        game.advance(3.0f);
        Progress::chooseStage(4);
        EXPECT_EQ(shownNote(), "");
        ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        game.advanceClock(1);
        game.advance(0.1f);
        EXPECT_EQ(rawEntries(game.databasePath()).at("Tessolin_CurrentStage").second, 4);
        Progress::chooseStage(5);
    }
    sqlite3_close(other);
    engine::HostActivity::setInstance(nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, KeptAsideNoteTest,
    testing::Values(KeptAsideNote{"en", "The save is busy: progress is kept aside and saved as soon as it can be."},
                    KeptAsideNote{"ja",
                                  "いまは保存できないため、進み具合を別に取っておきます。保存でき次第、保存します。"}),
    [](const auto& info) { return std::string(info.param.language); });
