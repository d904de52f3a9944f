#pragma once
#include <optional>
#include <string>
#include <vector>

// The game's persistent state: named, typed and defaulted keys in the engine's store. Every
// read goes to the store and every write is flushed at once; nothing is cached. The best stage
// and the stars are only ever raised and the best turns only lowered, by the store itself, so no
// other writer of the file can move them the wrong way. The named
// readers bring what the store holds into the rules' ranges (with a log line), so that no stored
// value can lock the map or show a number the game never makes.
class PrivateUserDefault {
public:
    PrivateUserDefault() = delete;

    // "Tessolin" + "_" + key.
    static std::string getKeyName(std::string key);
    // format (one %d) filled with n, then prefixed like getKeyName(key).
    static std::string getKeyName(std::string format, int n);

    static bool getValue(std::string key, bool defaultValue);
    static int getValue(std::string key, int defaultValue);
    static void setValue(std::string key, bool value);
    static void setValue(std::string key, int value);

    static bool getSound();
    static void setSound(bool on);
    static int getCurrentStage();
    static void setCurrentStage(int stage);
    static int getBestStage();
    static void setBestStage(int stage);
    static int getLife();
    static void setLife(int lives);
    static int getLifeTime();
    static void setLifeTime(int seconds);
    static int getStar(int stage);
    static void setStar(int stage, int stars);
    // The fewest turns the stage has been cleared in; 0 while it has not been cleared since
    // this was kept.
    static int getBestTurns(int stage);
    // The same on a stage whose par is known: a stored count is brought into the turns a clear
    // of it can take (par to the one-star limit).
    static int getBestTurns(int stage, int par);
    static void setBestTurns(int stage, int turns);

    // The play in progress: its stage (0: none), its board's fingerprint and its taps (colour
    // codes in order; nullopt when the stored count is negative or far above any play's).
    static int getPlayStage();
    static void setPlayStage(int stage);
    static int getPlayBoard();
    static void setPlayBoard(int fingerprint);
    static std::optional<std::vector<int>> getPlayTaps();
    static void setPlayTaps(const std::vector<int>& taps);

    // The day's puzzle: the counted result of the day YYYYMMDD (turns 0 while it has none) and
    // the streaks, which end on the last counted day (days since 1970-01-01; nullopt: none yet).
    static int getDailyTurns(int day);
    static int getDailyStars(int day);
    static void setDailyResult(int day, int turns, int stars);
    static std::optional<long long> getDailyLastDay();
    static int getDailyPlayStreak();
    static int getDailyStarStreak();
    static void setDailyStreaks(long long lastDay, int played, int threeStars);
};
