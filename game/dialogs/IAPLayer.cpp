/*
 * Shows the time until the next life and, where ads are to be displayed, offers a video that
 * refills the lives. A one-second tick renews the countdown and closes the dialog once the wait is
 * over or a life is there. A tap on the heart pauses the music and starts the video with this
 * layer as its delegate; the service answers through one of the two callbacks. Every path that
 * closes the dialog goes through closeTarget, which also withdraws the delegate, so the pause must
 * be undone either there or in a callback.
 */
#include "game/dialogs/IAPLayer.h"

#include "engine/platform/AudioEngine.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Log.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Sprite.h"
#include "game/common/CommonFunction.h"
#include "game/common/GameConstants.h"
#include "game/native/NativeInterface.h"
#include "game/native/VideoAdUtil.h"
#include "game/rules/LifeRules.h"
#include "game/save/PrivateUserDefault.h"
#include "game/save/Progress.h"
#include "game/scene/GameScene.h"

namespace {

GameScene* hub() { return GameScene::sharedGameScene(); }

// Schedule and unschedule must use the same key, or the tick would go on after the dialog has
// begun to close.
constexpr const char* kTickKey = "updateTime";

const char* text(const char* japanese, const char* english) {
    return CommonFunction::isJapanese() ? japanese : english;
}

engine::Label* label(const char* japanese, const char* english, float size) {
    return engine::Label::createWithSystemFont(text(japanese, english), kFontName, size);
}

engine::Label* greyLabel(const char* japanese, const char* english, float size) {
    return CommonFunction::captionLabel(text(japanese, english), size);
}

}  // namespace

IAPLayer* IAPLayer::create() { return engine::createAutoreleased<IAPLayer>(); }

IAPLayer::~IAPLayer() {
    // However the dialog goes, the video service must not keep it as its delegate.
    VideoAdUtil::getInstance()->withdrawDelegate(this);
}

bool IAPLayer::init() {
    if (!engine::Layer::init()) return false;
    initInterfaces();
    CommonFunction::fitDialog(this, 0);
    return true;
}

// Computed afresh from the stored life time and the clock, so a late or missed tick cannot make
// the countdown drift.
int IAPLayer::secondsUntilNextLife() {
    return LifeRules::secondsLeft(PrivateUserDefault::getLifeTime(), engine::Clock::now());
}

// Minutes are not folded into hours: 125 seconds give "02:05" and 3600 give "60:00".
std::string IAPLayer::countdownText(int seconds) {
    return engine::stringFormat("%02d:%02d", seconds / 60, seconds % 60);
}

void IAPLayer::initInterfaces() {
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    auto* board = engine::Sprite::createWithSpriteFrameName("InApps_board.png");
    board->setPosition(win.width / 2, win.height / 2);
    addChild(board, kTagBoard, kTagBoard);
    const engine::Rect g = board->getBoundingBox();

    auto* title = label("ライフを満タンにする", "Refill Lives", 20);
    title->setPosition(g.getMidX(), g.getMaxY() - 1.25f * title->getBoundingBox().size.height);
    addChild(title, kTagTitle, kTagTitle);

    auto* caption = label("ライフが回復するまでの時間", "Until Your Next Life", 12);
    caption->setPosition(g.getMidX(), g.getMinY() + 1.25f * caption->getBoundingBox().size.height);
    addChild(caption, kTagCaption, kTagCaption);

    // The text is filled at once, since the first tick comes a second later.
    auto* countdown = engine::Label::createWithSystemFont(countdownText(secondsUntilNextLife()), kFontName, 20);
    countdown->setPosition(g.getMidX(),
                           caption->getBoundingBox().getMaxY() + 0.55f * countdown->getBoundingBox().size.height);
    addChild(countdown, kTagCountdown, kTagCountdown);

    schedule([this](float dt) { updateTime(dt); }, 1.0f, kTickKey);

    // Without ads the dialog ends with the countdown: there is no heart menu, and getMainButton
    // returns null.
    if (!NativeInterface::getNeedToDisplayAd()) return;
    auto* heart = CommonFunction::button("Inapps_btn_heart.png", [this] { heartTapped(); });
    auto* menu = engine::Menu::create(heart);
    menu->setAnchorPoint(engine::Vec2(0.5f, 0));
    menu->setPosition(board->getPosition());
    addChild(menu, kTagHeartMenu, kTagHeartMenu);

    const float heartHeight = heart->getBoundingBox().size.height;
    auto* watch = greyLabel("動画を見る", "Watch video to get a refill", 12);
    watch->setPosition(g.getMidX(), board->getPositionY() - 0.75f * heartHeight);
    addChild(watch, kTagCaption, kTagCaption);
    auto* price = greyLabel("無料", "Free", 12);
    price->setPosition(g.getMidX(), board->getPositionY() + 0.75f * heartHeight);
    addChild(price, kTagCaption, kTagCaption);
}

void IAPLayer::updateTime(float /*dt*/) {
    const int secondsLeft = secondsUntilNextLife();
    if (auto* countdown = dynamic_cast<engine::Label*>(getChildByTag(kTagCountdown))) {
        countdown->setString(countdownText(secondsLeft));
    }
    // A life can also arrive before the countdown ends, so both conditions close the dialog. The
    // tick is stopped first, so it cannot ask for the closing again during the slide.
    if (secondsLeft <= 0 || PrivateUserDefault::getLife() > 0) {
        unschedule(kTickKey);
        closeTarget();
    }
}

void IAPLayer::heartTapped() {
    // Sliding out, the heart would start a video that nobody answers.
    if (!hub()->mayUseDialog(this)) return;
    VideoAdUtil* videos = VideoAdUtil::getInstance();
    // With no video ready the player gets a notice and the dialog stays open; the music has not
    // been paused yet, so nothing has to be undone.
    if (!videos->confirmIsVideoAvalable()) {
        NativeInterface::showAlert("", text("通信に失敗しました。\nしばらく時間をおいてからお試しください。",
                                            "Connection is failed. \nPlease retry some minutes later."));
        return;
    }
    // Three places bring the music back: the success callback, the failure callback, and
    // closeTarget when the dialog goes while the video still holds it as delegate.
    engine::AudioEngine::getInstance()->pauseBackgroundMusic();
    videos->showAdVideo(this);
}

void IAPLayer::showVideoAdCallbackDidFinishVideoSucceeded() {
    engine::logDebug("IAPLayer::%s", "showVideoAdCallbackDidFinishVideoSucceeded");
    closeTarget();
    // The refill does not depend on the result of closeTarget, so the player gets the lives even
    // if the dialog was already closing.
    Progress::refillLives();
    hub()->showFullHeartAfterIAP();
    engine::AudioEngine::getInstance()->resumeBackgroundMusic();
}

// The dialog stays open after a failed video, so the heart can be tapped again while the countdown
// runs on.
void IAPLayer::showVideoAdCallbackDidFinishVideoFailed() {
    engine::logDebug("IAPLayer::%s", "showVideoAdCallbackDidFinishVideoFailed");
    NativeInterface::showAlert("", text("動画の再生に失敗しました。\nしばらく時間をおいてからお試しください。",
                                        "Playing video is failed. \nPlease retry some minutes later."));
    engine::AudioEngine::getInstance()->resumeBackgroundMusic();
}

void IAPLayer::closeTarget() {
    // When the hub does not start a closing, the delegate and the music are left as they are.
    if (!hub()->closeDialog(this)) return;
    // A video still running when the dialog closes must report to nobody; the music it
    // paused comes back now, since no result will resume it.
    if (VideoAdUtil::getInstance()->withdrawDelegate(this)) engine::AudioEngine::getInstance()->resumeBackgroundMusic();
}

engine::MenuItem* IAPLayer::getMainButton() const { return CommonFunction::firstItemOf(getChildByTag(kTagHeartMenu)); }
