#pragma once
#include <functional>
#include <vector>

#include "game/rules/LifeRules.h"

namespace engine {
class Label;
class MenuItem;
class Node;
class Sprite;
}  // namespace engine

// The header across the window's top, built as children of the hub under the hub's tags: the
// life plate and counter, the five hearts and the life clock on the map; the turn plate and
// counter and the turn target during a stage; the settings button; and the result header,
// which comes down over it while the result dialog is open.
class GameHeader {
public:
    // Adds the header's parts to the hub; the settings button calls settingsTapped.
    void build(engine::Node* hub, int lives, int secondsLeft, std::function<void()> settingsTapped);

    // The bottom of the header: nothing of a screen goes above it.
    float getMaxViewY() const { return _maxViewY; }
    // The stage face (turns and target) or the map face (lives and, below five, the clock).
    void showFace(bool playing, int lives, int targetTurns);
    void showTurns(int turns);
    // A tick of the life clock: its time and, once a period is over, the lives it brings.
    void showRegrowth(const LifeRules::Regrowth& regrowth, bool onMap);
    // A full supply after the rewarded video.
    void showFullSupply();
    void setButtonTouchEnable(bool enable);

    void showResultHeader();
    void hideResultHeader();

    engine::MenuItem* getSettingsButton() const;
    engine::Sprite* getResultHeader() const;
    engine::Label* getLifeLabel() const;
    engine::Label* getCountTimingLabel() const;
    engine::Label* getTurnLabel() const;

private:
    void addPlates();
    void addCounters(int lives);
    void addSettingsButton(std::function<void()> settingsTapped);
    void addHearts(int lives);
    void addClock(int lives, int secondsLeft);
    void addTargetAndResultHeader();
    void showTime(int secondsLeft);
    void setClockVisible(bool visible);
    void placeHearts(float y);
    void runHeartGain(engine::Sprite* heart);
    engine::Node* part(int tag) const;

    engine::Node* _hub = nullptr;
    float _maxViewY = 0;
    float _lifePlateRight = 0;
    float _settingsLeft = 0;
    float _headerMiddleY = 0;
    std::vector<engine::Sprite*> _fullHearts;
    std::vector<engine::Sprite*> _emptyHearts;
};
