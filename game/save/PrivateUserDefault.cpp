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
