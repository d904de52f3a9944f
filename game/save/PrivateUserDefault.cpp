#include "game/save/PrivateUserDefault.h"

#include "engine/base/Types.h"
#include "engine/platform/UserDefault.h"

namespace {
constexpr const char* kPrefix = "Tessolin";
constexpr const char* kSeparator = "_";

engine::UserDefault* store() { return engine::UserDefault::getInstance(); }
}  // namespace

std::string PrivateUserDefault::getKeyName(std::string key) {
    return std::string(kPrefix) + kSeparator + key;
}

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

int PrivateUserDefault::getBestStage() { return getValue(getKeyName("BestStage"), 0); }
void PrivateUserDefault::setBestStage(int stage) { setValue(getKeyName("BestStage"), stage); }

int PrivateUserDefault::getLife() { return getValue(getKeyName("CurrentLife"), 5); }
void PrivateUserDefault::setLife(int lives) { setValue(getKeyName("CurrentLife"), lives); }

int PrivateUserDefault::getLifeTime() { return getValue(getKeyName("LifeTime"), 0); }
void PrivateUserDefault::setLifeTime(int seconds) { setValue(getKeyName("LifeTime"), seconds); }

int PrivateUserDefault::getStar(int stage) { return getValue(getKeyName("StarWithStage%d", stage), 0); }
void PrivateUserDefault::setStar(int stage, int stars) { setValue(getKeyName("StarWithStage%d", stage), stars); }

int PrivateUserDefault::getBestTurns(int stage) { return getValue(getKeyName("BestTurnsWithStage%d", stage), 0); }
void PrivateUserDefault::setBestTurns(int stage, int turns) {
    setValue(getKeyName("BestTurnsWithStage%d", stage), turns);
}
