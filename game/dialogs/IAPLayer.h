#pragma once
#include <string>

#include "engine/scene/Layer.h"
#include "game/native/VideoAdDelegate.h"

namespace engine {
class MenuItem;
}

// The lives refill dialog: counts down to the next life and offers a rewarded video that
// refills all five. It closes itself once the player has a life again.
class IAPLayer : public engine::Layer, public VideoAdDelegate {
public:
    enum Tag {
        kTagBoard = 0,
        kTagHeartMenu = 1,
        kTagTitle = 2,
        kTagCaption = 3,
        kTagCountdown = 4,
    };

    static IAPLayer* create();
    ~IAPLayer() override;
    bool init() override;
    void initInterfaces();

    void updateTime(float dt);
    void heartTapped();
    void showVideoAdCallbackDidFinishVideoSucceeded() override;
    void showVideoAdCallbackDidFinishVideoFailed() override;
    void closeTarget();
    // The video button; null when no ad is offered.
    engine::MenuItem* getMainButton() const;

    // Seconds until the next life comes back, from the stored period start.
    static int secondsUntilNextLife();
    static std::string countdownText(int seconds);
};
