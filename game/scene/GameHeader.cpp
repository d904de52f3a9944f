/*
 * Builds the strip across the window's top and switches it between a map face and a stage face.
 * Build makes every part once, and afterwards faces change by visibility, opacity and position,
 * with the parts found again by tag. The hearts share one tag, so two parallel vectors hold them,
 * a full heart over the empty one of the same index. Positions measured while building are kept in
 * fields that later steps and showFace use. Build must therefore have run before any other call.
 */
#include "game/scene/GameHeader.h"

#include <algorithm>
#include <string>

#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeIn.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Types.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Sprite.h"
#include "game/common/CommonFunction.h"
#include "game/common/GameConstants.h"
#include "game/scene/GameScene.h"

namespace {
constexpr int kMaxLives = LifeRules::kMaxLives;
constexpr float kClockFontSize = 12;
constexpr float kCounterFontSize = 25;
constexpr float kTargetFontSize = 20;

engine::Size windowSize() { return engine::Director::getInstance()->getWinSize(); }

engine::Label* greyLabel(const std::string& text, float size) {
    auto* label = engine::Label::createWithSystemFont(text, kFontName, size);
    label->setColor(kHeaderGrey);
    return label;
}

std::string targetText(int turns) {
    return CommonFunction::isJapanese() ? engine::stringFormat("目標 %d ターン", turns)
                                        : engine::stringFormat("Aim to %d turn", turns);
}

// Minutes and seconds, two digits each.
std::string clockText(int seconds) { return engine::stringFormat("%.2d:%.2d", seconds / 60, seconds % 60); }

// Null when the tag is missing or belongs to a node of another type.
template <class T>
T* childOfType(const engine::Node* parent, int tag) {
    return dynamic_cast<T*>(parent->getChildByTag(tag));
}
}  // namespace

// The order matters. The counters measure the life plate, the hearts fill the gap between that
// plate and the settings button, and the clock stands on the bottom edge that addPlates found.
void GameHeader::build(engine::Node* hub, int lives, int secondsLeft, std::function<void()> settingsTapped) {
    _hub = hub;
    addPlates();
    addCounters(lives);
    addSettingsButton(std::move(settingsTapped));
    addHearts(lives);
    addClock(lives, secondsLeft);
    addTargetAndResultHeader();
}

engine::Node* GameHeader::part(int tag) const { return _hub->getChildByTag(tag); }

void GameHeader::addPlates() {
    const engine::Size window = windowSize();
    auto* frame = engine::Sprite::createWithSpriteFrameName("select_header_frame.png");
    frame->setAnchorPoint({0.5f, 1});
    frame->setPosition(window.width / 2, window.height);
    // Across the whole width of a window wider than the picture (landscape).
    frame->setScaleX(std::max(1.0f, window.width / frame->getContentSize().width));
    _hub->addChild(frame, GameScene::kTagHeaderFrame, GameScene::kTagHeaderFrame);
    // Read after anchor, position and scale are set, since the box depends on all three.
    _maxViewY = frame->getBoundingBox().getMinY();
    _headerMiddleY = frame->getBoundingBox().getMidY();

    auto* lifePlate = engine::Sprite::createWithSpriteFrameName("select_header_btn_life.png");
    lifePlate->setAnchorPoint({0, 1});
    lifePlate->setPosition(0, window.height);
    _hub->addChild(lifePlate, GameScene::kTagLifePlate, GameScene::kTagLifePlate);
    _lifePlateRight = lifePlate->getBoundingBox().getMaxX();

    // During a stage the turn plate covers the life plate.
    auto* turnPlate = engine::Sprite::createWithSpriteFrameName("main_header_btn_turn.png");
    turnPlate->setAnchorPoint({0, 1});
    turnPlate->setVisible(false);
    turnPlate->setPosition(lifePlate->getPosition());
    _hub->addChild(turnPlate, GameScene::kTagTurnPlate, GameScene::kTagTurnPlate);
}

void GameHeader::addCounters(int lives) {
    const engine::Size window = windowSize();
    const engine::Size plate = part(GameScene::kTagLifePlate)->getContentSize();
    // Both counters use this one spot, the plate's middle across and a third of its height down:
    // on a plate 90 high, 30 below the window's top.
    const engine::Vec2 position(plate.width / 2, window.height - plate.height / 3);
    auto* lifeCounter = engine::Label::createWithSystemFont(std::to_string(lives), kFontName, kCounterFontSize);
    lifeCounter->setPosition(position);
    _hub->addChild(lifeCounter, GameScene::kTagLifeLabel, GameScene::kTagLifeLabel);
    auto* turns = engine::Label::createWithSystemFont("0", kFontName, kCounterFontSize);
    turns->setVisible(false);
    turns->setPosition(position);
    _hub->addChild(turns, GameScene::kTagTurnLabel, GameScene::kTagTurnLabel);
}

void GameHeader::addSettingsButton(std::function<void()> settingsTapped) {
    const engine::Size window = windowSize();
    auto* button = CommonFunction::button("select_header_btn_setting.png", std::move(settingsTapped));
    button->setAnchorPoint({1, 1});
    button->setPosition(window.width, window.height);
    _settingsLeft = button->getBoundingBox().getMinX();
    auto* menu = engine::Menu::create(button);
    menu->setPosition(0, 0);
    _hub->addChild(menu, GameScene::kTagHeaderMenu, GameScene::kTagHeaderMenu);
}

void GameHeader::addHearts(int lives) {
    const engine::Size window = windowSize();
    // The gap is cut into five equal slots with a heart in the middle of each. With the plate
    // ending at 100 and the button starting at 300, a slot is 40 wide and the hearts stand at 120,
    // 160, 200, 240 and 280. The divisor has to agree with kMaxLives.
    const float spacing = (_settingsLeft - _lifePlateRight) / 5;
    for (int i = 1; i <= kMaxLives; ++i) {
        auto* heart = engine::Sprite::createWithSpriteFrameName("select_life_off.png");
        // A full supply centres the hearts in the header. Below that they move up, which leaves
        // the lower edge to the clock: a heart 40 high has its middle 30 below the window's top.
        const float y = lives == kMaxLives ? _headerMiddleY : window.height - 0.75f * heart->getContentSize().height;
        heart->setPosition(_lifePlateRight + i * spacing - spacing / 2, y);
        _hub->addChild(heart, GameScene::kTagHeart, GameScene::kTagHeart);
        _emptyHearts.push_back(heart);
    }
    for (int i = 1; i <= kMaxLives; ++i) {
        auto* heart = engine::Sprite::createWithSpriteFrameName("select_life_on.png");
        heart->setPosition(_emptyHearts[i - 1]->getPosition());
        // A missing life is a full heart at opacity 0 over its empty one, so gaining it later
        // needs only a fade.
        if (i > lives) heart->setOpacity(0);
        _hub->addChild(heart, GameScene::kTagHeart, GameScene::kTagHeart);
        _fullHearts.push_back(heart);
    }
}

void GameHeader::addClock(int lives, int secondsLeft) {
    const engine::Size window = windowSize();
    const bool japanese = CommonFunction::isJapanese();
    const bool counting = LifeRules::isCounting(lives);
    auto* caption = greyLabel(japanese ? "次のライフ回復まで " : " UNTIL YOUR NEXT LIFE", kClockFontSize);
    caption->setVisible(counting);
    // Measured on a sample text, so the caption's place does not depend on the time shown at the
    // start.
    const float clockWidth =
        engine::Label::createWithSystemFont("10:10", kFontName, kClockFontSize)->getContentSize().width;
    const float y = _maxViewY + caption->getContentSize().height / 2 + 1;
    // The time follows the Japanese caption and precedes the English one.
    caption->setPosition(japanese ? window.width / 2 - clockWidth / 2 : window.width / 2 + clockWidth / 2, y);
    _hub->addChild(caption, GameScene::kTagClockCaption, GameScene::kTagClockCaption);

    auto* clock = greyLabel(clockText(secondsLeft), kClockFontSize);
    clock->setVisible(counting);
    const engine::Rect captionBox = caption->getBoundingBox();
    // Anchored on the side that touches the caption, so a change in the text's width moves only
    // the outer edge.
    clock->setAnchorPoint(japanese ? engine::Vec2(0, 0.5f) : engine::Vec2(1, 0.5f));
    clock->setPosition(japanese ? captionBox.getMaxX() : captionBox.getMinX(), y);
    _hub->addChild(clock, GameScene::kTagClock, GameScene::kTagClock);
}

void GameHeader::addTargetAndResultHeader() {
    const engine::Size window = windowSize();
    // The 0 only fills the hidden label; showFace writes the real target before a stage shows it.
    auto* target = greyLabel(targetText(0), kTargetFontSize);
    target->setVisible(false);
    target->setPosition(window.width / 2, _headerMiddleY);
    _hub->addChild(target, GameScene::kTagTarget, GameScene::kTagTarget);

    auto* resultHeader = engine::Sprite::createWithSpriteFrameName("ending_header.png");
    resultHeader->setScale(CommonFunction::widthFitScale(resultHeader->getContentSize().width));
    // The scale is set first because the bounding box includes it. The picture then rests just
    // above the window, its lower edge on the window's top.
    resultHeader->setPosition(window.width / 2, window.height + resultHeader->getBoundingBox().size.height / 2);
    _hub->addChild(resultHeader, GameScene::kTagResultHeader, GameScene::kTagResultHeader);
}

void GameHeader::showFace(bool playing, int lives, int targetTurns) {
    // A heart gain still running would undo the new face.
    for (auto* heart : _fullHearts) {
        heart->stopAllActions();
        // A gain stopped halfway would otherwise leave the heart enlarged, by up to 1.35 times.
        heart->setScale(1.0f);
    }
    for (int tag : {GameScene::kTagTurnPlate, GameScene::kTagTurnLabel, GameScene::kTagTarget}) {
        part(tag)->setVisible(playing);
    }
    if (playing) childOfType<engine::Label>(_hub, GameScene::kTagTarget)->setString(targetText(targetTurns));
    getLifeLabel()->setString(std::to_string(lives));
    if (playing) {
        // The full hearts are hidden by opacity and the empty ones by visibility. The map branches
        // below undo each in its own way.
        for (auto* heart : _fullHearts) heart->setOpacity(0);
        for (auto* heart : _emptyHearts) heart->setVisible(false);
        setClockVisible(false);
    } else if (LifeRules::isCounting(lives)) {
        for (int i = 0; i < kMaxLives; ++i) {
            _emptyHearts[i]->setVisible(true);
            _emptyHearts[i]->setPositionY(windowSize().height - 0.75f * _emptyHearts[i]->getContentSize().height);
            _fullHearts[i]->setPositionY(_emptyHearts[i]->getPositionY());
            // This branch lights hearts but darkens none. It relies on the stage face, shown
            // before, having put them all at opacity 0.
            if (i + 1 <= lives) _fullHearts[i]->setOpacity(255);
        }
        setClockVisible(true);
    } else {
        for (auto* heart : _fullHearts) heart->setOpacity(255);
        for (auto* heart : _emptyHearts) heart->setVisible(true);
        placeHearts(_headerMiddleY);
    }
}

void GameHeader::showTurns(int turns) { getTurnLabel()->setString(std::to_string(turns)); }

void GameHeader::showRegrowth(const LifeRules::Regrowth& regrowth, bool onMap) {
    // The time is written during a stage too, so the hidden clock is right when the map returns.
    showTime(regrowth.secondsLeft);
    if (!regrowth.count) return;
    const int lives = *regrowth.count;
    if (LifeRules::isCounting(lives)) {
        if (onMap) {
            for (int i = 0; i < kMaxLives; ++i) {
                // The opacity test picks out the newly gained hearts: going from 2 lives to 3,
                // only index 2 is still at 0 and plays the gain. A heart already fading in is not
                // started again.
                if (i <= lives - 1 && _fullHearts[i]->getOpacity() == 0) runHeartGain(_fullHearts[i]);
            }
        }
    } else {
        setClockVisible(false);
        // During a stage the hearts stay hidden and unmoved; showFace lays them out on the return
        // to the map.
        if (onMap) {
            for (auto* heart : _fullHearts) runHeartGain(heart);
            placeHearts(_headerMiddleY);
        }
    }
    getLifeLabel()->setString(std::to_string(lives));
}

void GameHeader::showFullSupply() {
    setClockVisible(false);
    for (auto* heart : _fullHearts) runHeartGain(heart);
    placeHearts(_headerMiddleY);
    getLifeLabel()->setString(std::to_string(kMaxLives));
}

void GameHeader::setButtonTouchEnable(bool enable) {
    if (auto* menu = childOfType<engine::Menu>(_hub, GameScene::kTagHeaderMenu)) menu->setEnabled(enable);
}

void GameHeader::showResultHeader() {
    engine::Node* header = part(GameScene::kTagResultHeader);
    // Show and hide move by the header's height relative to where it is, so they have to
    // alternate. Two shows in a row would leave it one height too low.
    header->runAction(engine::Sequence::create(
        engine::DelayTime::create(0.15f), engine::MoveBy::create(0.25f, {0, -header->getBoundingBox().size.height})));
}

void GameHeader::hideResultHeader() {
    engine::Node* header = part(GameScene::kTagResultHeader);
    header->runAction(engine::MoveBy::create(0.25f, {0, header->getBoundingBox().size.height}));
}

void GameHeader::showTime(int secondsLeft) { getCountTimingLabel()->setString(clockText(secondsLeft)); }

void GameHeader::setClockVisible(bool visible) {
    // Caption and time are separate nodes and have to change together.
    part(GameScene::kTagClockCaption)->setVisible(visible);
    part(GameScene::kTagClock)->setVisible(visible);
}

void GameHeader::placeHearts(float y) {
    for (int i = 0; i < kMaxLives; ++i) {
        // Both layers get the same height, or the empty hearts would show beside the full ones.
        _fullHearts[i]->setPositionY(y);
        _emptyHearts[i]->setPositionY(y);
    }
}

void GameHeader::runHeartGain(engine::Sprite* heart) {
    // The two actions run side by side and end together: the fade takes 0.35 s, the swelling and
    // shrinking 0.25 + 0.1 s.
    heart->runAction(engine::FadeIn::create(0.35f));
    heart->runAction(
        engine::Sequence::create(engine::ScaleTo::create(0.25f, 1.35f), engine::ScaleTo::create(0.1f, 1.0f)));
}

engine::MenuItem* GameHeader::getSettingsButton() const {
    engine::Node* menu = part(GameScene::kTagHeaderMenu);
    // The button is the menu's first child. Without a menu, or with an empty one, the result is
    // null.
    return menu && !menu->getChildren().empty() ? dynamic_cast<engine::MenuItem*>(menu->getChildren().front())
                                                : nullptr;
}

engine::Sprite* GameHeader::getResultHeader() const {
    return childOfType<engine::Sprite>(_hub, GameScene::kTagResultHeader);
}
engine::Label* GameHeader::getLifeLabel() const { return childOfType<engine::Label>(_hub, GameScene::kTagLifeLabel); }
engine::Label* GameHeader::getCountTimingLabel() const {
    return childOfType<engine::Label>(_hub, GameScene::kTagClock);
}
engine::Label* GameHeader::getTurnLabel() const { return childOfType<engine::Label>(_hub, GameScene::kTagTurnLabel); }
