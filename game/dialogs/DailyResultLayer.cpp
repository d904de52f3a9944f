/*
 * Shows a finished daily play from a copied record, without judging or storing anything itself.
 * init keeps the record first, because the texts, the stars and the shared text are all read from
 * it, then lays the parts out against the board's box and scales the whole to the window. Both tap
 * handlers ask the hub whether the dialog may be used; sharing leaves it open, while going back
 * closes it.
 */
#include "game/dialogs/DailyResultLayer.h"

#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Sprite.h"
#include "game/common/CommonFunction.h"
#include "game/common/DailyTexts.h"
#include "game/common/GameConstants.h"
#include "game/native/NativeInterface.h"
#include "game/rules/DailyShare.h"
#include "game/scene/GameScene.h"

namespace {
GameScene* hub() { return GameScene::sharedGameScene(); }

constexpr float kTitleSize = 24;
constexpr float kLineSize = 18;
constexpr float kButtonGap = 6;
// These tags are looked up inside the menu, so they do not clash with the layer's own tags of the
// same value.
enum ButtonTag { kTagShare = 1, kTagBack = 2 };

float heightOf(const engine::Node* node) { return node->getBoundingBox().size.height; }

// The singular follows the turns alone: 1 turn against a par of 1 reads "1 turn, par 1".
std::string turnsText(int turns, int par) {
    if (CommonFunction::isJapanese()) return engine::stringFormat("%d ターン・最少 %d", turns, par);
    return engine::stringFormat(turns == 1 ? "%d turn, par %d" : "%d turns, par %d", turns, par);
}

// An uncounted play shows no streaks at all, even if the verdict carries some.
std::string statusText(const DailyProgress::Verdict& verdict) {
    const bool japanese = CommonFunction::isJapanese();
    if (!verdict.counted) return japanese ? "練習: 記録されません" : "Practice: not counted";
    return DailyTexts::streaks(verdict.streaks);
}
}  // namespace

DailyResultLayer* DailyResultLayer::create(const Finished& finished) {
    return engine::createAutoreleased<DailyResultLayer>(finished);
}

bool DailyResultLayer::init(const Finished& finished) {
    if (!engine::Layer::init()) return false;
    _finished = finished;
    // No star means the play failed, so the star count alone picks the sound.
    CommonFunction::myEffectPlayWithFile(finished.verdict.stars > 0 ? "main_se_clear.mp3" : "main_se_game_miss.mp3");
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    auto* frame = engine::Sprite::createWithSpriteFrameName("ending_frame.png");
    frame->setPosition(win.width / 2, win.height / 2);
    addChild(frame, kTagFrame, kTagFrame);
    const engine::Rect box = frame->getBoundingBox();
    addTexts(box);
    addStars(box);
    addButtons(box);
    // Must follow the last added part, since the scale comes from the box that the children cover.
    CommonFunction::fitDialog(this, 0);
    return true;
}

void DailyResultLayer::addTexts(const engine::Rect& frame) {
    auto* title = CommonFunction::captionLabel(DailyTexts::title(_finished.day), kTitleSize);
    title->setPosition(frame.getMidX(), frame.getMaxY() - 1.2f * heightOf(title));
    addChild(title, kTagLabel, kTagLabel);

    auto* turns = CommonFunction::captionLabel(turnsText(_finished.turns, _finished.par), kLineSize);
    turns->setPosition(frame.getMidX(), title->getPositionY() - 1.4f * heightOf(turns));
    addChild(turns, kTagLabel, kTagLabel);

    auto* status = CommonFunction::captionLabel(statusText(_finished.verdict), kLineSize);
    // The title and the turns hang from the board's top, the stars stand above its middle and this
    // line just below it, so the three groups keep apart.
    status->setPosition(frame.getMidX(), frame.getMidY() - 0.5f * heightOf(status));
    addChild(status, kTagLabel, kTagLabel);
}

void DailyResultLayer::addStars(const engine::Rect& frame) {
    CommonFunction::addStarRow(this, frame.getMidX(), frame.getMidY(), 0.9f, _finished.verdict.stars, kTagStar);
}

// Share above, back below, both at the frame's foot.
void DailyResultLayer::addButtons(const engine::Rect& frame) {
    auto* share = CommonFunction::button("select_setting_twitter.png", [this] { shareTapped(); });
    share->setTag(kTagShare);
    auto* back = CommonFunction::button("ending_bg_3.png", [this] { backTapped(); });
    back->setTag(kTagBack);
    auto* caption = CommonFunction::sprite("ending_btn_back.png");
    caption->setPosition(back->getContentSize().width / 2, back->getContentSize().height / 2);
    back->addChild(caption);

    auto* menu = engine::Menu::create(share, back);
    menu->alignItemsVerticallyWithPadding(kButtonGap);
    // The menu is placed by its middle, so half the stack's height is added to the foot. Buttons
    // 40 and 60 high make a stack of 106, centred 59 above the board's foot, which leaves a gap of
    // 6 below it.
    const float height = heightOf(share) + kButtonGap + heightOf(back);
    menu->setPosition(frame.getMidX(), frame.getMinY() + height / 2 + kButtonGap);
    addChild(menu, kTagMenu, kTagMenu);
}

std::string DailyResultLayer::shareText() const {
    return DailyShare::text(_finished.day, _finished.turns, _finished.par, _finished.verdict.stars, _finished.taps);
}

void DailyResultLayer::shareTapped() {
    if (!hub()->mayUseDialog(this)) return;
    CommonFunction::myEffectPlayWithFile("main_se_btn.mp3");
    // The temporary string lives until the call returns, so its characters are valid only during
    // the call.
    NativeInterface::launchTwitter(shareText().c_str());
}

void DailyResultLayer::backTapped() {
    if (!hub()->mayUseDialog(this)) return;
    hub()->closeDialog(this);
    hub()->showBackOfGameLayer(false, false);
}

// Looked up by tag because the menu's first item is the share button; null when there is no menu.
engine::MenuItem* DailyResultLayer::getMainButton() const {
    const engine::Node* menu = getChildByTag(kTagMenu);
    return menu ? dynamic_cast<engine::MenuItem*>(menu->getChildByTag(kTagBack)) : nullptr;
}

engine::MenuItem* DailyResultLayer::getShareButton() const {
    const engine::Node* menu = getChildByTag(kTagMenu);
    return menu ? dynamic_cast<engine::MenuItem*>(menu->getChildByTag(kTagShare)) : nullptr;
}
