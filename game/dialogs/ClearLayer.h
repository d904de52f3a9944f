#pragma once
#include <string>
#include <vector>

#include "engine/scene/Layer.h"

namespace engine {
class MenuItem;
class Sprite;
}  // namespace engine

// The result dialog that ends every stage: has the play judged and stored (the stars and the
// best stage, or the spent life), shows the verdict, and offers next and retry after a clear
// or back after a failure.
class ClearLayer : public engine::Layer {
public:
    enum Tag { kTagMenu = 1, kTagNext = 2, kTagRetry = 3 };
    // Tag of the turns label that the dialog puts on the hub's result header.
    static constexpr int kTagHeaderTurns = 1;

    static ClearLayer* create(bool flag);
    virtual bool init(bool flag);
    void initVariables();
    void initInterfaces();

    // "N turns", or "N ターン" in Japanese.
    static std::string turnsText(int turns);

    void showStars();
    void playSoundStar();
    void showButton();
    void enableButton();
    void showButtonWhenLose();
    void closeTarget();
    // Next after a clear, Back after a failure.
    engine::MenuItem* getMainButton() const;
    void nextTapped();
    void restartTapped();
    void backTapped();

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    int getStarCount() const { return _starCount; }

private:
    void dressResultHeader(bool failed, int turns);
    engine::Rect addFrameAndNumber();
    // Each returns the y at which the life frame's bottom stands.
    float addFailureElements(const engine::Rect& frame, int best);
    float addClearButtons(const engine::Rect& frame);
    engine::Rect addLifeRow(const engine::Rect& frame, float lifeFrameY, bool failed);
    void addStarTable(const engine::Rect& frame, const engine::Rect& lifeFrame, int best);

    int _stage = 0;
    std::vector<engine::Sprite*> _starSlots;
    int _starCount = 0;
};
