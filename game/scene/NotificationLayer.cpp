/*
 * Builds the dialog that asks whether to give up a stage and carries out the answer. init creates
 * the board picture, button and texts, fits the dialog, then adds the input layer with the highest
 * z order. The button leads to okTapped, which leaves the game board, while dismiss goes back to
 * it; both close through the hub, which also decides whether the button may still act.
 */
#include "game/scene/NotificationLayer.h"

#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Sprite.h"
#include "game/board/GameLayer.h"
#include "game/board/InputLayer.h"
#include "game/common/CommonFunction.h"
#include "game/common/GameConstants.h"
#include "game/save/PrivateUserDefault.h"
#include "game/scene/GameScene.h"

namespace {

GameScene* hub() { return GameScene::sharedGameScene(); }

constexpr float kBoardMargin = 50;
constexpr float kTextSpacing = 1.1f;

engine::Label* textLabel(const char* japanese, const char* english, bool caption = false) {
    const bool inJapanese = CommonFunction::isJapanese();
    const char* text = inJapanese ? japanese : english;
    const float size = inJapanese ? 17 : 19;
    return caption ? CommonFunction::captionLabel(text, size)
                   : engine::Label::createWithSystemFont(text, kFontName, size);
}

}  // namespace

NotificationLayer* NotificationLayer::create() { return engine::createAutoreleased<NotificationLayer>(); }

bool NotificationLayer::init() {
    if (!engine::Layer::init()) return false;
    initInterfaces();
    CommonFunction::fitDialog(this, 0);
    addChild(InputLayer::create(), kTagInput, kTagInput);
    return true;
}

void NotificationLayer::initInterfaces() {
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    auto* board = engine::Sprite::createWithSpriteFrameName("main_misslife_board.png");
    board->setPosition(win.width / 2, win.height / 2);
    // Only the width is stretched here: a window 320 wide gives a board 270 wide, whatever the
    // picture's own width.
    board->setScaleX((win.width - kBoardMargin) / board->getContentSize().width);
    addChild(board, kTagBoard, kTagBoard);

    auto* ok = CommonFunction::button("main_misslife_btn.png", [this] { okTapped(); });
    auto* caption = textLabel("あきらめる", "Restart game");
    caption->setPosition(ok->getContentSize().width / 2, ok->getContentSize().height / 2);
    ok->addChild(caption, kTagText, kTagText);
    auto* menu = engine::Menu::create(ok);
    menu->setAnchorPoint(engine::Vec2(0.5f, 0));
    menu->setPosition(board->getPosition());
    addChild(menu, kTagMenu, kTagMenu);

    const float buttonHeight = ok->getBoundingBox().size.height;
    auto* question = textLabel("本当によろしいですか？", "Are you sure?", true);
    // With y growing upwards, the question goes below the board's centre and the warning above it;
    // a button 40 high puts each 44 away.
    question->setPosition(board->getPositionX(), board->getPositionY() - kTextSpacing * buttonHeight);
    addChild(question, kTagText, kTagText);
    auto* warning = hub()->isPlayingDaily() ? textLabel("ライフはへらないよ。", "No life is lost.", true)
                                            : textLabel("ライフが1つなくなるよ。", "Life will count down.", true);
    warning->setPosition(board->getPositionX(), board->getPositionY() + kTextSpacing * buttonHeight);
    addChild(warning, kTagText, kTagText);
}

void NotificationLayer::okTapped() {
    // The button stays pressable while the dialog slides away; a life is given up only once.
    if (!hub()->mayUseDialog(this)) return;
    GameScene::spendLife();
    closeTarget();
    hub()->showBackOfGameLayer(false, false);
    // Read after spendLife, so the test sees the count that is left.
    if (PrivateUserDefault::getLife() <= 0) hub()->showingIAPLayer();
}

void NotificationLayer::closeTarget() { hub()->closeDialog(this); }

// Play goes on after this answer, so the board's control buttons are enabled again; okTapped
// leaves the board and skips that. Without a board the dialog just closes.
void NotificationLayer::dismiss() {
    closeTarget();
    if (GameLayer* board = hub()->getGameLayer()) board->setControlButtonEnable(true, 0);
}

// The menu holds a single item, the button made in initInterfaces, so the first item is the
// confirm button.
engine::MenuItem* NotificationLayer::getMainButton() const {
    return CommonFunction::firstItemOf(getChildByTag(kTagMenu));
}
