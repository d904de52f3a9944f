#include "game/save/PrivateUserDefault.h"

#include <algorithm>
#include <map>
#include <utility>

#include "engine/base/Types.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Log.h"
#include "engine/platform/UserDefault.h"
#include "game/rules/LifeRules.h"
#include "game/rules/StageRules.h"

namespace {
constexpr const char* kPrefix = "Tessolin";
constexpr const char* kSeparator = "_";

engine::UserDefault* store() { return engine::UserDefault::getInstance(); }

// The taps of the play in progress are kept ten to a key, three bits each, the first tap in
// the lowest bits.
constexpr int kTapsPerKey = 10;
constexpr int kBitsPerTap = 3;
constexpr int kTapMask = (1 << kBitsPerTap) - 1;
// Far more taps than any play takes; a stored count above it is damage.
constexpr int kMostStoredTaps = 100000;

// Far more days in a row than anyone plays; keeps a damaged streak readable.
constexpr int kMaxDailyStreak = 1'000'000;

// One log line per key and stored value that had to be replaced, however often it is read.
void reportOutOfRange(const std::string& key, int stored, int used) {
    static std::map<std::string, int> reported;
    auto [known, inserted] = reported.emplace(key, stored);
    if (!inserted && known->second == stored) return;
    known->second = stored;
    engine::log("PrivateUserDefault: stored %s %d is out of range; %d is used", key.c_str(), stored, used);
}

// Values that may only grow or only shrink: the store keeps the better of the file's and this one.
void raise(const std::string& key, int value) {
    store()->raiseIntegerForKey(key, value);
    store()->flush();
}

void lower(const std::string& key, int value) {
    store()->lowerIntegerForKey(key, value);
    store()->flush();
}

// The stored value of key brought into low..high.
int readInRange(const std::string& key, int defaultValue, int low, int high) {
    const int stored = PrivateUserDefault::getValue(key, defaultValue);
    const int used = std::clamp(stored, low, high);
    if (used != stored) reportOutOfRange(key, stored, used);
    return used;
}
}  // namespace

std::string PrivateUserDefault::getKeyName(std::string key) { return std::string(kPrefix) + kSeparator + key; }

std::string PrivateUserDefault::getKeyName(std::string format, int n) {
    return getKeyName(engine::stringFormat(format.c_str(), n));
}

bool PrivateUserDefault::getValue(std::string key, bool defaultValue) {
    return store()->getBoolForKey(key, defaultValue);
}

int PrivateUserDefault::getValue(std::string key, int defaultValue) {
    return store()->getIntegerForKey(key, defaultValue);
}

void PrivateUserDefault::setValue(std::string key, bool value) {
    store()->setBoolForKey(key, value);
    store()->flush();
}

void PrivateUserDefault::setValue(std::string key, int value) {
    store()->setIntegerForKey(key, value);
    store()->flush();
}

bool PrivateUserDefault::getSound() { return getValue(getKeyName("Sound"), true); }
void PrivateUserDefault::setSound(bool on) { setValue(getKeyName("Sound"), on); }

int PrivateUserDefault::getCurrentStage() { return getValue(getKeyName("CurrentStage"), 1); }
void PrivateUserDefault::setCurrentStage(int stage) { setValue(getKeyName("CurrentStage"), stage); }

int PrivateUserDefault::getBestStage() { return readInRange(getKeyName("BestStage"), 0, 0, StageRules::kStageCount); }
void PrivateUserDefault::setBestStage(int stage) { raise(getKeyName("BestStage"), stage); }

int PrivateUserDefault::getLife() {
    return readInRange(getKeyName("CurrentLife"), LifeRules::kMaxLives, 0, LifeRules::kMaxLives);
}
void PrivateUserDefault::setLife(int lives) { setValue(getKeyName("CurrentLife"), lives); }

// A stamp more than a period ahead of the clock cannot come from a clock that merely went back
// a little: it is moved to now and stored so, or the period would never end.
int PrivateUserDefault::getLifeTime() {
    const std::string key = getKeyName("LifeTime");
    const int stored = getValue(key, 0);
    const int64_t now = engine::Clock::now();
    if (stored == 0 || LifeRules::secondsSince(stored, now) >= -LifeRules::kSecondsPerLife) return stored;
    const int used = LifeRules::stamp(now);
    reportOutOfRange(key, stored, used);
    setLifeTime(used);
    return used;
}
void PrivateUserDefault::setLifeTime(int seconds) { setValue(getKeyName("LifeTime"), seconds); }

int PrivateUserDefault::getStar(int stage) {
    return readInRange(getKeyName("StarWithStage%d", stage), 0, 0, StageRules::kMaxStars);
}
void PrivateUserDefault::setStar(int stage, int stars) { raise(getKeyName("StarWithStage%d", stage), stars); }

// A clear takes at most the turns of one star on the largest par.
int PrivateUserDefault::getBestTurns(int stage) {
    return readInRange(getKeyName("BestTurnsWithStage%d", stage), 0, 0,
                       StageRules::turnsForStars(StageRules::kMaxBest, 1));
}
int PrivateUserDefault::getBestTurns(int stage, int par) {
    const std::string key = getKeyName("BestTurnsWithStage%d", stage);
    const int stored = getValue(key, 0);
    if (stored <= 0) return readInRange(key, 0, 0, 0);  // none yet, or a bad value read as none
    return readInRange(key, 0, StageRules::turnsForStars(par, StageRules::kMaxStars),
                       StageRules::turnsForStars(par, 1));
}
void PrivateUserDefault::setBestTurns(int stage, int turns) { lower(getKeyName("BestTurnsWithStage%d", stage), turns); }

int PrivateUserDefault::getPlayStage() { return getValue(getKeyName("PlayStage"), 0); }
void PrivateUserDefault::setPlayStage(int stage) { setValue(getKeyName("PlayStage"), stage); }

int PrivateUserDefault::getPlayBoard() { return getValue(getKeyName("PlayBoard"), 0); }
void PrivateUserDefault::setPlayBoard(int fingerprint) { setValue(getKeyName("PlayBoard"), fingerprint); }

std::optional<std::vector<int>> PrivateUserDefault::getPlayTaps() {
    const int count = getValue(getKeyName("PlayTurns"), 0);
    if (count < 0 || count > kMostStoredTaps) return std::nullopt;
    std::vector<int> taps;
    for (int key = 0; key * kTapsPerKey < count; ++key) {
        const int packed = getValue(getKeyName("PlayTaps%d", key), 0);
        for (int k = 0; k < kTapsPerKey && static_cast<int>(taps.size()) < count; ++k)
            taps.push_back((packed >> (k * kBitsPerTap)) & kTapMask);
    }
    return taps;
}

// The key holding the last tap, then the count: a kill between the two keeps the taps before it.
void PrivateUserDefault::setPlayTaps(const std::vector<int>& taps) {
    const int count = static_cast<int>(taps.size());
    if (count > 0) {
        const int key = (count - 1) / kTapsPerKey;
        int packed = 0;
        for (int k = 0; key * kTapsPerKey + k < count; ++k)
            packed |= (taps[key * kTapsPerKey + k] & kTapMask) << (k * kBitsPerTap);
        setValue(getKeyName("PlayTaps%d", key), packed);
    }
    setValue(getKeyName("PlayTurns"), count);
}

int PrivateUserDefault::getDailyTurns(int day) {
    return readInRange(getKeyName("DailyTurnsOn%d", day), 0, 0, StageRules::turnsForStars(StageRules::kMaxBest, 1));
}
int PrivateUserDefault::getDailyStars(int day) {
    return readInRange(getKeyName("DailyStarsOn%d", day), 0, 0, StageRules::kMaxStars);
}
void PrivateUserDefault::setDailyResult(int day, int turns, int stars) {
    setValue(getKeyName("DailyTurnsOn%d", day), turns);
    setValue(getKeyName("DailyStarsOn%d", day), stars);
}

std::optional<long long> PrivateUserDefault::getDailyLastDay() {
    const std::string key = getKeyName("DailyLastDay");
    if (!store()->hasKey(key)) return std::nullopt;
    return getValue(key, 0);
}
int PrivateUserDefault::getDailyPlayStreak() {
    return readInRange(getKeyName("DailyPlayStreak"), 0, 0, kMaxDailyStreak);
}
int PrivateUserDefault::getDailyStarStreak() {
    return readInRange(getKeyName("DailyThreeStarStreak"), 0, 0, kMaxDailyStreak);
}
void PrivateUserDefault::setDailyStreaks(long long lastDay, int played, int threeStars) {
    setValue(getKeyName("DailyLastDay"), static_cast<int>(lastDay));
    setValue(getKeyName("DailyPlayStreak"), played);
    setValue(getKeyName("DailyThreeStarStreak"), threeStars);
}
