/*
 * Builds the settings popup with one of two faces and carries out its buttons. The face chosen at
 * creation decides the board picture, the menu's items and what closing does. Each button handler
 * first asks mayAct, so taps that arrive once the popup is no longer the usable dialog change
 * nothing. Closing runs through closeSetting, which on the stage face also hands the controls back
 * to the board. Sound changes go to the saved setting and to the running audio together.
 */
#include "game/menus/SettingLayer.h"

#include <vector>

#include "engine/platform/AudioEngine.h"
#include "engine/platform/Log.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/MenuItemToggle.h"
#include "engine/scene/Sprite.h"
#include "game/board/GameLayer.h"
#include "game/board/InputLayer.h"
#include "game/common/CommonFunction.h"
#include "game/native/NativeInterface.h"
#include "game/save/PrivateUserDefault.h"
#include "game/save/Progress.h"
#include "game/scene/GameScene.h"

namespace {

GameScene* hub() { return GameScene::sharedGameScene(); }

constexpr float kButtonScaleY = 1.1f;
constexpr const char* kButtonSound = "main_se_btn.mp3";
constexpr const char* kGameTitle = "テソリン";

// The vertical stretch is applied here, so the buttons made through this helper share it; the two
// sound pictures are created directly and keep their own scale.
engine::MenuItemSprite* button(const char* frameName, std::function<void()> handler) {
    auto* item = CommonFunction::button(frameName, std::move(handler));
    item->setScaleY(kButtonScaleY);
    return item;
}

}  // namespace

SettingLayer* SettingLayer::create(bool mapFace) { return engine::createAutoreleased<SettingLayer>(mapFace); }

// The board and menu have to exist before fitDialog runs, since it works on the layer as built so
// far. The input layer is added after the fit.
bool SettingLayer::init(bool mapFace) {
    if (!engine::Layer::init()) return false;
    _mapFace = mapFace;
    initVariables();
    initInterfaces(mapFace);
    // The header (lives, settings button) stays in sight above the popup.
    const GameScene* hub = GameScene::sharedGameScene();
    // The strip kept free is what lies above the hub's view: a window 480 high with a view top at
    // 430 leaves 50. Without a hub nothing is reserved.
    const float header = hub ? engine::Director::getInstance()->getWinSize().height - hub->getMaxViewY() : 0;
    CommonFunction::fitDialog(this, header);
    addChild(InputLayer::create(), kTagInput, kTagInput);
    return true;
}

void SettingLayer::initInterfaces(bool mapFace) {
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    auto* board = engine::Sprite::createWithSpriteFrameName(mapFace ? "stage_setting_board.png" : "main_pause.png");
    board->setPosition(win.width / 2, win.height / 2);
    addChild(board, kTagBoard, kTagBoard);

    auto* share = button("select_setting_twitter.png", [this] { twitterTapped(); });
    auto* soundOn = engine::MenuItemSprite::create(CommonFunction::sprite("select_setting_sounds.png"),
                                                   CommonFunction::greySprite("select_setting_sounds.png"), nullptr);
    // Off has a picture of its own, a crossed-out speaker: a grey tint would read as disabled.
    auto* soundOff =
        engine::MenuItemSprite::create(CommonFunction::sprite("select_setting_sounds_off.png"),
                                       CommonFunction::greySprite("select_setting_sounds_off.png"), nullptr);
    // The two pictures carry no handlers of their own; the toggle takes the tap, switches the
    // picture and then calls soundTapped.
    auto* sound =
        engine::MenuItemToggle::createWithCallback([this](engine::Ref*) { soundTapped(); }, {soundOn, soundOff});
    sound->setTag(kTagSoundToggle);
    // Index 0 is the sound-on picture and 1 the crossed-out one. soundTapped relies on the same
    // order, so the two items must not be swapped.
    sound->setSelectedIndex(PrivateUserDefault::getSound() ? 0 : 1);
    auto* moreApps = button("select_setting_moreapps.png", [this] { moreAppTapped(); });
    auto* leaderboard = button("setting_gamecenter.png", [this] { homeTapped(); });
    auto* resume = button("main_pause_resume.png", [this] { resumeTapped(); });
    auto* restart = button("main_pause_restart.png", [this] { restartTapped(); });

    // The leaderboard button's height is the unit of spacing on both faces, which is why it is
    // created even for the stage face, whose menu leaves it out. A height of 44 gives gaps of 22
    // and sets the menu 22 below the board's centre.
    const float g = leaderboard->getBoundingBox().size.height;
    auto* menu =
        mapFace ? engine::Menu::create(share, sound, moreApps, leaderboard) : engine::Menu::create(resume, restart);
    menu->alignItemsVerticallyWithPadding(g / 2);
    menu->setAnchorPoint(engine::Vec2(0.5f, 0));
    menu->setPosition(win.width / 2, board->getPositionY() - g / 2);
    addChild(menu, kTagMenu, kTagMenu);
}

void SettingLayer::closeSetting() {
    // When the hub declines the close, nothing further happens, so the board's controls are not
    // enabled by a repeated call.
    if (!hub()->closeDialog(this)) return;
    if (!_mapFace && hub()->getGameLayer()) hub()->getGameLayer()->setControlButtonEnable(true, 0);
}

engine::MenuItem* SettingLayer::getMainButton() const {
    // Resume is the first item handed to the stage face's menu, so changing that order changes the
    // main button.
    return _mapFace ? nullptr : CommonFunction::firstItemOf(getChildByTag(kTagMenu));
}

std::string SettingLayer::shareText(int bestStage) {
    // The title goes in twice, once in the brackets and once as the hashtag. For best stage 12 the
    // text begins with ベストスコア12.
    return engine::stringFormat("ベストスコア%d%s Android アプリゲーム「%s」 #%s", bestStage, "", kGameTitle,
                                kGameTitle);
}

bool SettingLayer::mayAct() const { return hub()->mayUseDialog(this); }

void SettingLayer::twitterTapped() {
    if (!mayAct()) return;
    CommonFunction::myEffectPlayWithFile(kButtonSound);
    NativeInterface::launchTwitter(shareText(PrivateUserDefault::getBestStage()).c_str());
}

void SettingLayer::soundTapped() {
    engine::Node* menu = getChildByTag(kTagMenu);
    // The stage face's menu holds no toggle, so there the lookup ends in null and the call does
    // nothing.
    auto* toggle = menu ? dynamic_cast<engine::MenuItemToggle*>(menu->getChildByTag(kTagSoundToggle)) : nullptr;
    if (!toggle) return;
    if (!mayAct()) {
        // The toggle switched its picture before it called; a refused tap switches it back.
        toggle->setSelectedIndex(1 - toggle->getSelectedIndex());
        return;
    }
    // The picture has already changed by now, so the index is the new state: 0 means the player
    // has just turned the sound on.
    const unsigned state = toggle->getSelectedIndex();
    engine::logDebug("%s toggle.selected:%d", "soundTapped", static_cast<int>(state));
    if (state == 0) {
        Progress::setSound(true);
        CommonFunction::myEffectPlayWithFile(kButtonSound);
        CommonFunction::myBackgroundMusicPlayWithFile("main_se_bgm.mp3", true);
    } else {
        Progress::setSound(false);
        engine::AudioEngine::getInstance()->stopBackgroundMusic(false);
    }
}

void SettingLayer::moreAppTapped() {
    if (!mayAct()) return;
    CommonFunction::myEffectPlayWithFile(kButtonSound);
    NativeInterface::showAppliPromotion();
}

void SettingLayer::homeTapped() {
    // The leaderboard belongs to the map face; on the stage face this returns before any sound is
    // played.
    if (!mayAct() || !_mapFace) return;
    CommonFunction::myEffectPlayWithFile(kButtonSound);
    NativeInterface::leaderBoard();
}

void SettingLayer::resumeTapped() {
    if (!mayAct()) return;
    closeSetting();
}

void SettingLayer::restartTapped() {
    // A second tap while the popup slides away must not ask a second time.
    if (!mayAct()) return;
    closeSetting();
    // At turn 0 restart merely closes the popup, as there is no progress to ask about; from turn 1
    // on the notify layer follows the close.
    if (hub()->getTurn() > 0) hub()->showNotifyLayer();
}
