#include "game/menus/TargetLayer.h"

#include <algorithm>

#include "engine/platform/Log.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Sprite.h"
#include "game/board/BestLine.h"
#include "game/board/InputLayer.h"
#include "game/board/StageData.h"
#include "game/common/CommonFunction.h"
#include "game/common/GameConstants.h"
#include "game/rules/StageRules.h"
#include "game/save/PrivateUserDefault.h"
#include "game/scene/GameScene.h"

namespace {
GameScene* hub() { return GameScene::sharedGameScene(); }

constexpr float kFontSize = 22;
constexpr float kBestTurnsSize = 18;
constexpr int kShownStars = 3;
// Points between the frame's bottom and the best line button under it, and the least of them
// on a short window, where the button also keeps a point from the window's bottom (two from
// where the dialog is built: it rests a point lower).
constexpr float kBestLineGap = 8;
constexpr float kSmallestBestLineGap = 1;
constexpr float kBestLineMargin = 2;
// Keeps the button a button on a window with no room under the frame at all.
constexpr float kSmallestBestLineScale = 0.25f;

// The English text has a singular: 1 gives "Best: 1 turn", 2 gives "Best: 2 turns". The Japanese
// text needs one form only.
std::string bestTurnsText(int turns) {
    if (CommonFunction::isJapanese()) return engine::stringFormat("ベスト %d ターン", turns);
    return engine::stringFormat(turns == 1 ? "Best: %d turn" : "Best: %d turns", turns);
}

engine::Label* greyLabel(const std::string& text) { return CommonFunction::captionLabel(text, kFontSize); }
}  // namespace

TargetLayer* TargetLayer::create(int stage) { return engine::createAutoreleased<TargetLayer>(stage); }

bool TargetLayer::init(int stage) {
    if (!engine::Layer::init()) return false;
    initInterfaces(stage);
    CommonFunction::fitDialog(this, 0);
    // After the fit, so that the button never makes the dialog smaller.
    const int earned = PrivateUserDefault::getStar(stage);
    if (earned > 0 && earned < kShownStars) addBestLineButton(stage);
    addChild(InputLayer::create(), kTagInput, kTagInput);
    return true;
}

void TargetLayer::initInterfaces(int stage) {
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    const engine::ValueMap stageData = hub()->getStage(stage);
    const std::optional<int> par = StageData::readBest(stageData, stage);
    const int target = StageRules::targetTurns(par.value_or(0));

    auto* frame = engine::Sprite::createWithSpriteFrameName("select_frame.png");
    frame->setPosition(win.width / 2, win.height / 2);
    addChild(frame, kTagFrame, kTagFrame);
    const engine::Rect frameBox = frame->getBoundingBox();

    const bool japanese = CommonFunction::isJapanese();
    auto* stageLabel = greyLabel(engine::stringFormat(japanese ? "レベル %d" : "Level %d", stage));
    stageLabel->setPosition(win.width / 2, frameBox.getMaxY() - stageLabel->getBoundingBox().size.height);
    addChild(stageLabel, kTagLabel, kTagLabel);

    auto* targetLabel = greyLabel(engine::stringFormat(japanese ? "目標 %d ターン" : "Aim to %d turn", target));
    targetLabel->setPosition(win.width / 2, stageLabel->getPositionY() - targetLabel->getBoundingBox().size.height - 2);
    addChild(targetLabel, kTagLabel, kTagLabel);

    const int earned = PrivateUserDefault::getStar(stage);
    const float starBottom = CommonFunction::addStarRow(this, win.width / 2, win.height / 2, 0.1f, earned, kTagStar);

    auto* play = CommonFunction::button("select_play.png", [this] { playTapped(); });
    auto* menu = engine::Menu::create(play);
    play->setPosition(0, 0);
    menu->setAnchorPoint(engine::Vec2(0.5f, 0));
    menu->setPosition(win.width / 2, frameBox.getMinY() + kPlayButtonRise * frameBox.size.height);
    addChild(menu, kTagMenu, kTagMenu);

    addBestTurns(stage, par, menu->getPositionY() + play->getContentSize().height / 2, starBottom);
}

// In the room between the stars and the play button.
void TargetLayer::addBestTurns(int stage, std::optional<int> par, float playTop, float starBottom) {
    const int turns = par ? PrivateUserDefault::getBestTurns(stage, *par) : PrivateUserDefault::getBestTurns(stage);
    if (turns <= 0) return;
    auto* label = CommonFunction::captionLabel(bestTurnsText(turns), kBestTurnsSize);
    label->setPosition(engine::Director::getInstance()->getWinSize().width / 2, (playTop + starBottom) / 2);
    addChild(label, kTagLabel, kTagLabel);
}

// Under the frame, where it covers nothing of the dialog, in the room left between the frame
// and the window's bottom: closer to the frame where the room is short, and smaller only where
// even that is too little.
void TargetLayer::addBestLineButton(int stage) {
    const std::optional<std::vector<int>> line = BestLine::read(hub()->getStage(stage), stage);
    if (!line) return;
    _bestLine = *line;
    auto* button = CommonFunction::button("select_bestline.png", [this] { bestLineTapped(); });
    auto* menu = engine::Menu::create(button);
    button->setPosition(0, 0);
    const float frameBottom = getChildByTag(kTagFrame)->getBoundingBox().getMinY();
    const float windowBottom = convertToNodeSpace({0, 0}).y;
    const float room = frameBottom - windowBottom - kBestLineMargin;
    const float height = button->getContentSize().height;
    const float gap = std::clamp(room - height, kSmallestBestLineGap, kBestLineGap);
    const float scale = std::clamp((room - gap) / height, kSmallestBestLineScale, 1.0f);
    button->setScale(scale);
    menu->setPosition(engine::Director::getInstance()->getWinSize().width / 2, frameBottom - gap - scale * height / 2);
    addChild(menu, kTagBestLineMenu, kTagBestLineMenu);
}

void TargetLayer::closeTarget() { hub()->closeDialog(this); }

void TargetLayer::bestLineTapped() {
    if (!hub()->mayUseDialog(this)) return;
    closeTarget();
    // _bestLine is read after the close, so the layer must outlive closeTarget.
    hub()->showBestLine(_bestLine);
}

void TargetLayer::playTapped() {
    // A second tap while the dialog slides away must not run the cover switch again.
    if (!hub()->mayUseDialog(this)) return;
    closeTarget();
    hub()->showBackOfGameLayer(true, false);
}

engine::MenuItem* TargetLayer::getMainButton() const { return CommonFunction::firstItemOf(getChildByTag(kTagMenu)); }

// When no best line was offered the menu does not exist, so firstItemOf is handed null and has to
// cope with it.
engine::MenuItem* TargetLayer::getBestLineButton() const {
    return CommonFunction::firstItemOf(getChildByTag(kTagBestLineMenu));
}
