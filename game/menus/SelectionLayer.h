#pragma once
#include <utility>
#include <vector>

#include "engine/base/Value.h"
#include "engine/scene/ScrollViewDelegate.h"
#include "game/menus/ModalLayer.h"
#include "game/rules/CalendarDate.h"
#include "game/rules/StageRules.h"

namespace engine {
class Label;
class Menu;
class MenuItemSprite;
class Node;
class Ref;
class ScrollView;
class Sprite;
}  // namespace engine

// The stage map: a tall scrolling strip with the 100 stages as pins on a winding path, stage 1
// at the bottom. Open pins take a tap and open the target dialog; cleared pins show their
// stars; a bobbing marker stands above the newest open stage.
class SelectionLayer : public ModalLayer, public engine::ScrollViewDelegate {
public:
    enum Tag { kTagBackdrop = 0, kTagScrollView = 1, kTagStrip = 2, kTagDailyMenu = 3 };
    static constexpr int kStageCount = StageRules::kStageCount;

    static SelectionLayer* create();
    bool init() override;
    void initVariables();
    void initInterfaces();

    // The stage's entry of "selection_map.plist"; null when it has none.
    engine::Value getMap(int stage) const;
    // Pin x of each stage (index 0 unused) as a fraction of the window's width: the map file's
    // "x", or 0.5 (logged) when it is missing or not a number within 0..1.
    static std::vector<float> pinFractions(const engine::ValueMap& mapFile);
    void stageTouch(engine::Ref* sender);
    // The day's puzzle's button, over the map's foot: opens the day's puzzle's dialog.
    void dailyTapped();
    // The button shows the day it opens; called as the clock ticks.
    void showDailyDate(const CalendarDate& today);
    engine::MenuItemSprite* getDailyButton() const;
    // Scrolls, animated, to the standard position for the best stage.
    void updatePosition();
    // Opens the pin after bestStage, moves the marker to it and marks bestStage as cleared.
    void updateUnlockedStage(int bestStage);
    // Lays a fresh cleared pin with its current stars over the pin of the stage.
    void updateStarForOldStage(int stage);

    void onEnter() override;
    void scrollViewDidScroll(engine::ScrollView* view) override;
    void scrollViewDidZoom(engine::ScrollView* view) override;

    // The pin a tap at the stage's place presses: the latest one laid over it.
    engine::MenuItemSprite* getPin(int stage) const;
    engine::ScrollView* getScrollView() const;
    float getPinUnit() const { return _pinUnit; }
    float getContentHeight() const { return _contentHeight; }
    // The scroll offset that shows the newest open stage for the best stage.
    engine::Vec2 standardOffset(int bestStage) const;

private:
    void addDailyButton();
    // The bottom of the newest open stage's pin and the top of the marker over it, in the
    // scroll view's container.
    std::pair<float, float> newestStageSpan(int bestStage) const;
    // x of every pin from the map file, mid-window for a stage without one.
    void readPinPositions();
    float pinX(int stage) const;
    engine::MenuItemSprite* makeOpenPin(int stage);
    engine::MenuItemSprite* makePin(int stage, const char* frameName);
    void addPinInOwnMenu(engine::MenuItemSprite* pin);
    void buildPin(int stage, float y, int bestStage);
    void addStick(engine::MenuItemSprite* pin, const engine::Vec2& from, const engine::Vec2& to) const;
    engine::Label* addNumberLabel(engine::MenuItemSprite* pin, int stage, bool cleared, bool locked) const;
    engine::Sprite* addStars(engine::MenuItemSprite* pin, int stars, int z) const;
    // A bobbing current-stage marker added to holder and to the marker list.
    engine::Sprite* addMarker(engine::Node* holder);
    // Hides the last marker and shows a new one above the pin after bestStage, gliding there
    // from above the cleared pin when glide is set.
    void moveMarkerTo(engine::MenuItemSprite* holder, int bestStage, bool glide);
    void addSideDecoration(engine::MenuItemSprite* pin, float pinX) const;
    void addEndRow(engine::MenuItemSprite* pin, bool above) const;
    void moveLabelLow(engine::Label* label) const;
    engine::MenuItemSprite* latestPinOf(int stage, engine::Label** label) const;

    engine::ValueMap _mapFile;
    std::vector<float> _pinXs;  // indexed by stage
    engine::Sprite* _strip = nullptr;
    std::vector<engine::MenuItemSprite*> _pins;
    std::vector<engine::MenuItemSprite*> _addedPins;
    engine::Label* _dailyDate = nullptr;  // the day on the day's puzzle's button
    float _pinUnit = 0;
    std::vector<engine::Sprite*> _markers;
    std::vector<engine::Label*> _numberLabels;
    std::vector<engine::Label*> _addedLabels;
    std::vector<engine::Sprite*> _addedStars;
    float _contentHeight = 0;
};
