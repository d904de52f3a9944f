#pragma once
#include <string>
#include <vector>

#include "engine/scene/Layer.h"

namespace engine {
class Sprite;
}

// The result dialog that ends every stage: judges the turns against the stage's par, stores
// the stars, the best stage or the spent life, and offers next and retry after a clear or
// back after a failure.
class ClearLayer : public engine::Layer {
public:
    enum Tag { kTagMenu = 1, kTagNext = 2, kTagRetry = 3 };
    // Tag of the turns label that the dialog puts on the hub's result header.
    static constexpr int kTagHeaderTurns = 1;

    static ClearLayer* create(bool flag);
    virtual bool initWithFlag(bool flag);
    void initVariables();
    void initInterfaces();

    // Stars for a stage cleared in turns against its par (the stage rule).
    static int starsForTurns(int best, int turns);
    // "N turns", or "N ターン" in Japanese.
    static std::string turnsText(int turns);

    void showStars();
    void playSoundStar();
    void showButton();
    void enableButton();
    void showButtonWhenLose();
    void closeTarget();
    void closed();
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
    void storeClear();

    int _stage = 0;
    bool _isClosing = false;
    std::vector<engine::Sprite*> _starSlots;
    int _starCount = 0;
};
