/*
 * Builds the dialog for one day's puzzle inside a sprite frame and starts the puzzle whose button
 * is tapped. The frame's box places the parts, and the star row's bottom and the play button's top
 * then bound the streak line. The date handed over at creation is kept, so title, target, stars
 * and past days count from it even if midnight passes while the dialog is open. The play button
 * and the past days' pins end in one shared path, which closes the dialog through the game scene
 * before asking it to start the day.
 */
#include "game/menus/DailyLayer.h"

#include <vector>

#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Sprite.h"
#include "game/board/InputLayer.h"
#include "game/common/CommonFunction.h"
#include "game/common/DailyTexts.h"
#include "game/common/GameConstants.h"
#include "game/rules/StageRules.h"
#include "game/save/DailyProgress.h"
#include "game/scene/GameScene.h"

namespace {
GameScene* hub() { return GameScene::sharedGameScene(); }

constexpr float kFontSize = 22;
constexpr float kStreakSize = 16;
constexpr float kDaySize = 15;
// Points between the frame's bottom and the past days' pins under it, and between two pins.
constexpr float kPastGap = 8;
constexpr float kPinGap = 4;

engine::Label* greyLabel(const std::string& text, float size) { return CommonFunction::captionLabel(text, size); }

}  // namespace

DailyLayer* DailyLayer::create(const CalendarDate& today) { return engine::createAutoreleased<DailyLayer>(today); }

bool DailyLayer::init(const CalendarDate& today) {
    if (!engine::Layer::init()) return false;
    // The date must be stored before the interface is built, because the title, target, stars,
    // streaks and pins read it.
    _today = today;
    initInterfaces();
    CommonFunction::fitDialog(this, 0);
    // Added after the fit, so the input layer is not among the children that fitDialog finds.
    addChild(InputLayer::create(), kTagInput, kTagInput);
    return true;
}

void DailyLayer::initInterfaces() {
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    auto* frame = engine::Sprite::createWithSpriteFrameName("select_frame.png");
    frame->setPosition(win.width / 2, win.height / 2);
    addChild(frame, kTagFrame, kTagFrame);
    const engine::Rect frameBox = frame->getBoundingBox();

    addTitleAndTarget(frameBox);
    const float starBottom = addStars(frameBox);

    auto* play = CommonFunction::button("select_play.png", [this] { playTapped(); });
    auto* menu = engine::Menu::create(play);
    play->setPosition(0, 0);
    menu->setAnchorPoint(engine::Vec2(0.5f, 0));
    menu->setPosition(win.width / 2, frameBox.getMinY() + kPlayButtonRise * frameBox.size.height);
    addChild(menu, kTagMenu, kTagMenu);

    // The button sits at the menu's origin, so the menu's y plus half the button's height is taken
    // as the button's top edge.
    addStreaks(menu->getPositionY() + play->getContentSize().height / 2, starBottom);
    addPastDays(frameBox);
}

// Returns the lower edge of the target line. Without a par the target label is still added, with
// an empty text.
float DailyLayer::addTitleAndTarget(const engine::Rect& frame) {
    const bool japanese = CommonFunction::isJapanese();
    auto* title = greyLabel(DailyTexts::title(_today), kFontSize);
    title->setPosition(frame.getMidX(), frame.getMaxY() - title->getBoundingBox().size.height);
    addChild(title, kTagLabel, kTagLabel);

    const std::optional<int> par = hub()->getDailyPar(_today);
    const std::string target =
        par ? engine::stringFormat(japanese ? "目標 %d ターン" : "Aim to %d turn", StageRules::targetTurns(*par)) : "";
    auto* targetLabel = greyLabel(target, kFontSize);
    targetLabel->setPosition(frame.getMidX(), title->getPositionY() - targetLabel->getBoundingBox().size.height - 2);
    addChild(targetLabel, kTagLabel, kTagLabel);
    return targetLabel->getBoundingBox().getMinY();
}

// Today's counted stars; the bottom of the row.
float DailyLayer::addStars(const engine::Rect& frame) {
    // A day without a stored result shows the row with zero stars.
    const std::optional<DailyProgress::Result> result = DailyProgress::resultOf(_today);
    return CommonFunction::addStarRow(this, frame.getMidX(), frame.getMidY(), 0.1f, result ? result->stars : 0,
                                      kTagStar);
}

// In the room between the stars and the play button.
void DailyLayer::addStreaks(float playTop, float starBottom) {
    auto* label = greyLabel(DailyTexts::streaks(DailyProgress::streaks().shownOn(_today)), kStreakSize);
    label->setPosition(engine::Director::getInstance()->getWinSize().width / 2, (playTop + starBottom) / 2);
    addChild(label, kTagLabel, kTagLabel);
}

// Under the frame: yesterday on the right, a week ago on the left; a played day's pin is lit.
void DailyLayer::addPastDays(const engine::Rect& frame) {
    std::vector<engine::MenuItem*> pins;
    float unit = 0;
    // Pins are laid out in the order they are pushed, so the loop counts down. With today the
    // 10th, the first pin is the 3rd and the last is the 9th.
    for (int daysAgo = kPastDays; daysAgo >= 1; --daysAgo) {
        const CalendarDate day = _today.plusDays(-daysAgo);
        const bool played = DailyProgress::resultOf(day).has_value();
        auto* pin = CommonFunction::button(played ? "select_stage_unlocked.png" : "select_stage_locked.png",
                                           [this, daysAgo] { pastDayTapped(daysAgo); });
        // The tag holds the day's offset, by which getPastDayButton finds the pin again.
        pin->setTag(daysAgo);
        unit = pin->getContentSize().width;
        auto* label = engine::Label::createWithSystemFont(engine::stringFormat("%d", day.day()), kFontName, kDaySize);
        if (!played) label->setColor(kCaptionGrey);
        label->setPosition(unit / 2, pin->getContentSize().height / 2);
        pin->addChild(label);
        pins.push_back(pin);
    }
    auto* menu = engine::Menu::createWithItems(pins);
    menu->alignItemsHorizontallyWithPadding(kPinGap);
    // The pin's width serves as its height here: the menu's centre lies half a pin below the gap
    // under the frame.
    menu->setPosition(frame.getMidX(), frame.getMinY() - kPastGap - unit / 2);
    addChild(menu, kTagPastMenu, kTagPastMenu);
}

void DailyLayer::closeDaily() { hub()->closeDialog(this); }

void DailyLayer::playTapped() { play(_today); }

// The offset counts back from the dialog's own date, not from the current clock.
void DailyLayer::pastDayTapped(int daysAgo) { play(_today.plusDays(-daysAgo)); }

void DailyLayer::play(const CalendarDate& day) {
    // A second tap while the dialog slides away must not run the cover switch again.
    if (!hub()->mayUseDialog(this)) return;
    closeDaily();
    hub()->playDaily(day);
}

engine::MenuItem* DailyLayer::getMainButton() const { return CommonFunction::firstItemOf(getChildByTag(kTagMenu)); }

// Null when the menu does not exist yet or has no pin for the offset, such as 0 or 8.
engine::MenuItem* DailyLayer::getPastDayButton(int daysAgo) const {
    const engine::Node* menu = getChildByTag(kTagPastMenu);
    return menu ? dynamic_cast<engine::MenuItem*>(menu->getChildByTag(daysAgo)) : nullptr;
}
