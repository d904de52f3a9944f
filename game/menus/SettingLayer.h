#pragma once
#include <string>

#include "engine/scene/Layer.h"

namespace engine {
class MenuItem;
}

// The settings popup. Map face: share, sound toggle, more apps, leaderboard. Stage face:
// resume, restart. A touch outside its buttons closes it.
class SettingLayer : public engine::Layer {
public:
    enum Tag {
        kTagBoard = 0,
        kTagMenu = 1,
        kTagSoundToggle = 2,
        kTagInput = 3,
    };

    static SettingLayer* create(bool mapFace);
    virtual bool init(bool mapFace);
    void initVariables() {}
    void initInterfaces(bool mapFace);

    bool isMapFace() const { return _mapFace; }
    void closeSetting();
    // A tap outside: the popup closes.
    void dismiss() { closeSetting(); }
    // Resume on the stage face; the map face has no main button.
    engine::MenuItem* getMainButton() const;

    void twitterTapped();
    void soundTapped();
    void moreAppTapped();
    void homeTapped();
    void resumeTapped();
    void restartTapped();

    // The share text for the best stage b.
    static std::string shareText(int bestStage);

private:
    // The buttons act only while the popup is the open dialog and not sliding out.
    bool mayAct() const;

    bool _mapFace = true;
};
