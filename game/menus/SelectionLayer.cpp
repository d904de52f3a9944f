/*
 * Builds the scrolling stage map and updates it as stages are cleared. Setup reads an x for each
 * stage from the map file, stacks the pins from the last stage down to stage 1 on one stretched
 * strip, and puts the strip in a scroll view that opens near the newest open stage. Taps on pins
 * and on the daily button ask the game scene whether the touch counts, and the scene then shows
 * the dialog. A newly opened stage gets a fresh pin laid over its locked one, so lookups try these
 * added pins, newest first, before the original list.
 */
#include "game/menus/SelectionLayer.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeIn.h"
#include "engine/actions/FadeOut.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/RotateBy.h"
#include "engine/actions/ScaleBy.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "engine/platform/Random.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/ScrollView.h"
#include "engine/scene/Sprite.h"
#include "game/common/CommonFunction.h"
#include "game/common/GameConstants.h"
#include "game/native/NativeInterface.h"
#include "game/save/PrivateUserDefault.h"
#include "game/save/Progress.h"
#include "game/scene/GameScene.h"

namespace {
constexpr const char* kMapFile = "selection_map.plist";
constexpr float kLabelSize = 20;
// The day's puzzle's button: the result's level plate, larger, a margin above the window's foot.
constexpr float kDailyButtonScale = 0.8f;
constexpr float kDailyButtonMargin = 8;
constexpr float kDailyTitleSize = 20;
constexpr float kDailyDateSize = 17;
// Three digits at the number size would spill over the pin's disc.
constexpr float kLongNumberSize = 15;
constexpr float kStripStretch = 13.75f;
// Undoes most of the strip's stretch so pins look undistorted (13.75 x 0.073 = 1.00375).
constexpr float kPinMenuScaleY = 0.073f;
constexpr float kPinStep = 1.75f;         // pin units between two stages
constexpr float kTopMargin = 2.25f;       // pin units above stage 100
constexpr float kTopRoom = 4.0f;          // pin units of content above the strip
constexpr float kFewStagesShare = 0.08f;  // share of the content shown below the view for b <= 4
constexpr float kFallbackX = 0.5f;
constexpr float kRadiansToDegrees = 57.29578f;
constexpr float kPopInDelay = 1.15f;
constexpr float kMarkerGlideDelay = 0.75f;
constexpr float kMarkerGlideDuration = 0.4f;
constexpr int kStarZOrder = 1000;
// Points between the header's bottom and the newest open stage's marker at the standard position.
constexpr float kHeaderClearance = 6;

GameScene* hub() { return GameScene::sharedGameScene(); }

float boxHeight(const engine::Node* node) { return node->getBoundingBox().size.height; }

engine::Label* numberLabel(int stage) {
    return engine::Label::createWithSystemFont(engine::stringFormat("%d", stage), kFontName,
                                               stage >= 100 ? kLongNumberSize : kLabelSize);
}

// A value of the platform's random source below 100.
uint32_t randomPercent() { return engine::Random::next() % 100; }

// One cycle takes 0.7 seconds: 10 points down, a rest of 0.1 and 10 points back up. Both moves are
// relative and cancel out, so a full cycle ends where it began.
void bobForever(engine::Node* marker) {
    auto* down = engine::MoveBy::create(0.3f, engine::Vec2(0, -10));
    marker->runAction(engine::RepeatForever::create(
        engine::Sequence::create(down, engine::DelayTime::create(0.1f), down->reverse())));
}

// Each test draws a new number from 0 to 99, so the thresholds are not shares of a single roll.
// With an even source about 24 in 100 decorations pulse, 37 fade, 29 spin and 10 stay still. Null
// stands for no animation, and the caller must check for it.
engine::Action* decorationAnimation() {
    if (randomPercent() > 75) {
        const float t = static_cast<float>(CommonFunction::getRandInt(3, 5));
        // Scaling by 0.25 shrinks the picture to a quarter of its current size, whatever that is,
        // and the reverse brings it back.
        auto* pulse = engine::ScaleBy::create(t, 0.25f);
        return engine::RepeatForever::create(
            engine::Sequence::create(engine::DelayTime::create(3), pulse, pulse->reverse()));
    }
    if (randomPercent() > 50) {
        auto* fadeIn = engine::FadeIn::create(2);
        auto* shown = engine::DelayTime::create(static_cast<float>(CommonFunction::getRandInt(0, 3)));
        auto* fadeOut = engine::FadeOut::create(0.25f);
        auto* hidden = engine::DelayTime::create(0.5f * static_cast<float>(CommonFunction::getRandInt(1, 2)));
        return engine::RepeatForever::create(engine::Sequence::create(fadeIn, shown, fadeOut, hidden));
    }
    if (randomPercent() > 25) {
        const float duration = static_cast<float>(CommonFunction::getRandInt(1, 3));
        const float degrees = randomPercent() <= 50 ? 180.0f : -180.0f;
        return engine::RepeatForever::create(engine::RotateBy::create(duration, degrees));
    }
    return nullptr;
}
}  // namespace

SelectionLayer* SelectionLayer::create() { return engine::createAutoreleased<SelectionLayer>(); }

bool SelectionLayer::init() {
    // The map is a plain full-window layer; it needs none of the modal base's measures.
    if (!engine::Layer::init()) return false;
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    auto* backdrop = engine::Sprite::createWithSpriteFrameName("select_back.png");
    backdrop->setPosition(win.width / 2, win.height / 2);
    // Each axis gets its own factor, so the picture fills the window exactly and may lose its
    // proportions.
    backdrop->setScale(win.width / backdrop->getContentSize().width, win.height / backdrop->getContentSize().height);
    addChild(backdrop, kTagBackdrop, kTagBackdrop);
    initVariables();
    initInterfaces();
    return true;
}

void SelectionLayer::initVariables() { _pinUnit = 0; }

// The steps depend on one another. The map file gives the pins' x and the locked pin's height
// gives the unit; both are needed before a pin is built, and the strip must exist to hold the
// pins. The opening offset comes last, since it needs the pins and the content height.
void SelectionLayer::initInterfaces() {
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    // The map file does not change while the game runs: parse it once.
    _mapFile = engine::FileUtils::getInstance()->getValueMapFromFile(kMapFile);
    if (_mapFile.empty()) engine::log("SelectionLayer: %s is missing or empty; pins stand at x = 0.5", kMapFile);
    readPinPositions();
    // The height of a locked pin is the unit for pin spacing, sticks, labels and margins.
    _pinUnit = boxHeight(engine::Sprite::createWithSpriteFrameName("select_stage_locked.png"));
    const int bestStage = PrivateUserDefault::getBestStage();
    auto* container = engine::Layer::create();

    _strip = engine::Sprite::createWithSpriteFrameName("select_back.png");
    // As wide as the window (wider than the picture in landscape); the pin menus undo the width.
    _strip->setScale(win.width / _strip->getContentSize().width, kStripStretch);
    // With anchor and position at the origin, the strip's top edge equals its scaled height, from
    // which the pins are counted down.
    _strip->setAnchorPoint(engine::Vec2(0, 0));
    _strip->setPosition(0, 0);

    // Pins stand in the pin menus' coordinates, which the strip and menu scales stretch by 1.00375.
    float y = _strip->getBoundingBox().getMaxY() - kTopMargin * _pinUnit;
    // Going from the last stage down fixes the order of _pins and _numberLabels: stage s stands at
    // index kStageCount - s. With 100 stages, stage 98 is at index 2. Other methods index by this
    // rule, so the direction must not change on its own.
    for (int stage = kStageCount; stage >= 1; --stage) {
        buildPin(stage, y, bestStage);
        y -= kPinStep * _pinUnit;
    }
    container->addChild(_strip, kTagStrip, kTagStrip);
    // Above the strip the content goes on with the strip's mirror image: the top shows no seam.
    auto* cap = engine::Sprite::createWithSpriteFrameName("select_back.png");
    cap->setFlippedY(true);
    cap->setScale(_strip->getScaleX(), kStripStretch);
    cap->setAnchorPoint(engine::Vec2(0, 0));
    cap->setPosition(0, _strip->getBoundingBox().getMaxY());
    // One level below the strip, so that decorations above the last stage which reach past the
    // strip's top edge are drawn over the cap and not hidden by it.
    container->addChild(cap, kTagStrip - 1);
    // The content ends four pin units into the cap.
    _contentHeight = boxHeight(_strip) + kTopRoom * _pinUnit;

    auto* scrollView = engine::ScrollView::create(win, container);
    scrollView->setContentSize(engine::Size(win.width, _contentHeight));
    scrollView->setBounceable(false);
    scrollView->setContentOffset(standardOffset(bestStage), false);
    scrollView->setDirection(engine::ScrollView::Direction::VERTICAL);
    scrollView->setPosition(0, 0);
    // Set after the opening offset, so that first placement does not pass through
    // scrollViewDidScroll.
    scrollView->setDelegate(this);
    addChild(scrollView, kTagScrollView, kTagScrollView);
    addDailyButton();
}

// A plate over the scroll view's foot, centred: it moves no pin and scrolls with nothing.
void SelectionLayer::addDailyButton() {
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    auto* button = CommonFunction::button("ending_level.png", [this] { dailyTapped(); });
    button->setScale(kDailyButtonScale);
    // This is the unscaled size. The labels are children and shrink with the button, but the
    // menu's position below has to apply the scale itself. With a plate 100 high, the button's
    // centre is at 8 + 0.8 * 100 / 2 = 48 and its lower edge at 8.
    const engine::Size plate = button->getContentSize();
    auto* title = engine::Label::createWithSystemFont(CommonFunction::isJapanese() ? "デイリー" : "Daily", kFontName,
                                                      kDailyTitleSize);
    title->setPosition(plate.width / 2, 0.64f * plate.height);
    button->addChild(title);
    _dailyDate = engine::Label::createWithSystemFont("", kFontName, kDailyDateSize);
    _dailyDate->setPosition(plate.width / 2, 0.3f * plate.height);
    button->addChild(_dailyDate);
    auto* menu = engine::Menu::create(button);
    button->setPosition(0, 0);
    menu->setPosition(win.width / 2, kDailyButtonMargin + kDailyButtonScale * plate.height / 2);
    addChild(menu, kTagDailyMenu, kTagDailyMenu);
    showDailyDate(hub()->today());
}

// Shows the date's text from its sixth character on; substr throws if the text has fewer than
// five. The label is set only when the text differs, so repeated calls on the same day change
// nothing, and a call before the label exists has no effect.
void SelectionLayer::showDailyDate(const CalendarDate& today) {
    const std::string text = today.text().substr(5);
    if (_dailyDate && _dailyDate->getString() != text) _dailyDate->setString(text);
}

engine::MenuItemSprite* SelectionLayer::getDailyButton() const {
    return dynamic_cast<engine::MenuItemSprite*>(CommonFunction::firstItemOf(getChildByTag(kTagDailyMenu)));
}

void SelectionLayer::dailyTapped() {
    // Checked before the touch is claimed, so a tap during a game leaves the scene's touch state
    // alone.
    if (hub()->getGameLayer()) return;
    // Behind an open dialog the tap only closes that dialog, as any tap outside it does.
    if (!hub()->takeTouch(TouchGate::Control::Pin)) return;
    CommonFunction::myEffectPlayWithFile("main_se_btn.mp3");
    hub()->showDailyLayer();
}

// A stage that the file does not list gives an empty value.
engine::Value SelectionLayer::getMap(int stage) const {
    const auto entry = _mapFile.find(engine::stringFormat("%d", stage));
    return entry == _mapFile.end() ? engine::Value() : entry->second;
}

// The offset is the y of the content's lower edge in the window, so a more negative value shows a
// higher part of the map. Up to best stage 4, the point 8 percent up the content is put at the
// window's top; from 5 on, it is the point bestStage + 5 pin steps up. With a height of 800, a
// unit of 60 and best stage 10, y is 800 - 1.75 * 60 * 15 = -775 before the limits below.
engine::Vec2 SelectionLayer::standardOffset(int bestStage) const {
    const float height = engine::Director::getInstance()->getWinSize().height;
    float y = height - kFewStagesShare * _contentHeight;
    if (bestStage > 4) {
        y = static_cast<float>(static_cast<double>(height) - 1.75 * static_cast<double>(_pinUnit) * (bestStage + 5));
    }
    // The newest open stage stands above the window's bottom and its marker below the header,
    // whatever the window's height.
    if (hub() && !_pins.empty()) {
        const auto [bottom, top] = newestStageSpan(bestStage);
        // The header's limit is applied last and therefore wins: in a window too low for both, the
        // marker stays clear of the header and the pin may pass the lower edge.
        y = std::max(y, kHeaderClearance - bottom);
        y = std::min(y, hub()->getMaxViewY() - kHeaderClearance - top);
    }
    return engine::Vec2(0, y);
}

std::pair<float, float> SelectionLayer::newestStageSpan(int bestStage) const {
    // Best stage 0 gives stage 1, and with the last stage cleared the result stays on that stage
    // instead of running past the list.
    const int stage = std::clamp(bestStage + 1, 1, kStageCount);
    // The marker stands over the newest open stage (and stays over the last one once it is cleared).
    const float markerTop =
        _pinUnit + 1.25f * boxHeight(engine::Sprite::createWithSpriteFrameName("select_stage_pin.png"));
    const float pinBottom = _pins[kStageCount - stage]->getPositionY() - _pinUnit / 2;
    // Turns the pin menus' coordinates into content coordinates; a y of 4000 becomes 4015.
    const float stretch = kStripStretch * kPinMenuScaleY;
    return {stretch * pinBottom, stretch * (pinBottom + markerTop)};
}

void SelectionLayer::readPinPositions() {
    const float width = engine::Director::getInstance()->getWinSize().width;
    _pinXs.clear();
    for (float fraction : pinFractions(_mapFile)) _pinXs.push_back(width * fraction);
}

// The result has one slot more than there are stages, so that a stage number is its own index;
// slot 0 belongs to no stage. A stage whose entry is missing or out of range keeps the fallback,
// the middle of the window, and leaves a line in the log.
std::vector<float> SelectionLayer::pinFractions(const engine::ValueMap& mapFile) {
    std::vector<float> fractions(kStageCount + 1, kFallbackX);
    for (int stage = 1; stage <= kStageCount; ++stage) {
        const auto pin = mapFile.find(std::to_string(stage));
        // A copy that lives for the whole pass, because the entry below is a reference that may
        // point into it.
        const engine::Value pinEntry = pin == mapFile.end() ? engine::Value() : pin->second;
        const engine::ValueMap& entry = pinEntry.asValueMap();
        const auto x = entry.find("x");
        if (x == entry.end()) {
            engine::log("SelectionLayer: %s has no x for stage %d; using %.1f", kMapFile, stage, kFallbackX);
            continue;
        }
        // A fraction of the window's width; anything else would put the pin off the map.
        const double fraction = x->second.asDouble();
        // Written as a negated range test so that NaN, which fails both comparisons, is turned
        // away too.
        if (!(fraction >= 0 && fraction <= 1)) {
            engine::log("SelectionLayer: %s has x \"%s\" for stage %d, not within 0..1; using %.1f", kMapFile,
                        x->second.asString().c_str(), stage, kFallbackX);
            continue;
        }
        fractions[stage] = static_cast<float>(fraction);
    }
    return fractions;
}

float SelectionLayer::pinX(int stage) const { return _pinXs[stage]; }

engine::MenuItemSprite* SelectionLayer::makePin(int stage, const char* frameName) {
    auto* pin = engine::MenuItemSprite::create(engine::Sprite::createWithSpriteFrameName(frameName),
                                               CommonFunction::greySprite(frameName),
                                               [this](engine::Ref* sender) { stageTouch(sender); });
    // The tag is the stage number. stageTouch reads it to know which stage was tapped and
    // latestPinOf to find an added pin, so it must not be used for anything else.
    pin->setTag(stage);
    return pin;
}

engine::MenuItemSprite* SelectionLayer::makeOpenPin(int stage) { return makePin(stage, "select_stage_unlocked.png"); }

// The menu's x scale cancels the strip's, so a pin's x counts in window points: a strip scale of 2
// gives a menu scale of 0.5. The strip must already have its final scale. A menu added later is
// drawn over earlier ones, which lets a fresh pin cover the old one in the same place.
void SelectionLayer::addPinInOwnMenu(engine::MenuItemSprite* pin) {
    auto* menu = engine::Menu::create(pin);
    menu->setAnchorPoint(engine::Vec2(0, 0));
    menu->setPosition(0, 0);
    menu->setScale(1 / _strip->getScaleX(), kPinMenuScaleY);
    _strip->addChild(menu);
}

// The stage after the best one is open but not cleared. With best stage 7, stages 1 to 7 are
// cleared, 8 is open and carries the marker, and 9 upwards are locked and disabled.
void SelectionLayer::buildPin(int stage, float y, int bestStage) {
    const bool locked = stage > bestStage + 1;
    const bool cleared = stage <= bestStage;
    const engine::Vec2 position(pinX(stage), y);
    engine::MenuItemSprite* pin = locked ? makePin(stage, "select_stage_locked.png") : makeOpenPin(stage);
    pin->setPosition(position);
    pin->setEnabled(!locked);
    if (stage > 1) addStick(pin, position, engine::Vec2(pinX(stage - 1), y - kPinStep * _pinUnit));
    _numberLabels.push_back(addNumberLabel(pin, stage, cleared, locked));
    addStars(pin, PrivateUserDefault::getStar(stage), 0);
    // Once the last stage is cleared no stage matches, so _markers can stay empty;
    // updateUnlockedStage checks for that.
    if (stage == bestStage + 1) {
        engine::Sprite* marker = addMarker(pin);
        marker->setPosition(_pinUnit / 2, _pinUnit + 0.75f * boxHeight(marker));
    }
    _pins.push_back(pin);
    addSideDecoration(pin, position.x);
    if (stage == kStageCount || stage == 1) addEndRow(pin, stage == kStageCount);
    addPinInOwnMenu(pin);
}

// Joins a pin to the one a stage lower. The stick hangs by its top end from the pin's centre, is
// stretched to the distance and turned by the slant away from the vertical. If the lower pin is as
// far to the side as it is below, asin gives 45 degrees, and the turn is 45 for a pin to the left
// and -45 for one to the right. The rise is one pin step, so the distance cannot be zero while the
// unit is positive.
void SelectionLayer::addStick(engine::MenuItemSprite* pin, const engine::Vec2& from, const engine::Vec2& to) const {
    auto* stick = engine::Sprite::createWithSpriteFrameName("select_stick.png");
    stick->setAnchorPoint(engine::Vec2(0.5f, 1));
    stick->setPosition(_pinUnit / 2, _pinUnit / 2);
    const float distance = from.distance(to);
    const float rise = std::fabs(from.y - to.y);
    const float angle = std::fabs(std::asin(rise / distance) * kRadiansToDegrees);
    stick->setScaleY(distance / stick->getContentSize().height);
    stick->setRotation(from.x > to.x ? 90 - angle : angle - 90);
    // One level below the pin's own order, so the stick's upper end disappears behind the pin.
    pin->addChild(stick, pin->getLocalZOrder() - 1);
}

engine::Label* SelectionLayer::addNumberLabel(engine::MenuItemSprite* pin, int stage, bool cleared, bool locked) const {
    auto* label = numberLabel(stage);
    if (locked) label->setColor(engine::Color3B::GRAY);
    // A cleared pin's number makes room for the stars at once; updateUnlockedStage makes the same
    // move later for a stage cleared while the map exists.
    if (cleared) {
        moveLabelLow(label);
    } else {
        label->setPosition(_pinUnit / 2, _pinUnit / 2);
    }
    pin->addChild(label);
    return label;
}

void SelectionLayer::moveLabelLow(engine::Label* label) const {
    // Low in the pin, leaving its upper part to the stars.
    label->setPosition(_pinUnit / 2, 0.7f * boxHeight(label));
}

// Returns null when there are no stars to show, so callers test the result before storing it. With
// a unit of 60 and a picture 20 high, the centre is at 60 - 15 - 1 = 44, or at 60 - 20 - 1 = 39
// for two stars.
engine::Sprite* SelectionLayer::addStars(engine::MenuItemSprite* pin, int stars, int z) const {
    if (stars <= 0) return nullptr;
    auto* picture = engine::Sprite::createWithSpriteFrameName(engine::stringFormat("select_star_%d.png", stars));
    const float h = boxHeight(picture);
    // Inside the pin's upper part, above the number; two stars sit a little lower than one or three.
    picture->setPosition(_pinUnit / 2, stars == 2 ? _pinUnit - h - 1 : _pinUnit - 0.75f * h - 1);
    pin->addChild(picture, z);
    return picture;
}

// The caller has to place the marker, since its position depends on its own height. The newest
// marker is the last in _markers, and moveMarkerTo relies on that.
engine::Sprite* SelectionLayer::addMarker(engine::Node* holder) {
    auto* marker = engine::Sprite::createWithSpriteFrameName("select_stage_pin.png");
    bobForever(marker);
    holder->addChild(marker);
    _markers.push_back(marker);
    return marker;
}

// The decoration goes to the side with more room: right of a pin in the window's left half, left
// of one in the right half. At k = 2 the picture has half its size and two widths of margin, which
// is the same distance in points as one full width at k = 4.
void SelectionLayer::addSideDecoration(engine::MenuItemSprite* pin, float x) const {
    const float winWidth = engine::Director::getInstance()->getWinSize().width;
    const int k = CommonFunction::getRandInt(2, 4);
    auto* decoration = engine::Sprite::createWithSpriteFrameName("select_back_1.png");
    decoration->setScale(k * 0.25f);
    const float w = decoration->getBoundingBox().size.width;
    const float m = k == 2 ? 2 : 1;
    decoration->setPosition(x < winWidth / 2 ? 2 * _pinUnit + m * w : -_pinUnit - m * w, _pinUnit / 2);
    if (engine::Action* animation = decorationAnimation()) decoration->runAction(animation);
    pin->addChild(decoration);
}

// The row starts two pin units left of the pin and moves on by 1.25 picture widths each time, with
// a random shift in steps of 5 points. It stands over the last stage when above is set and below
// stage 1 otherwise.
void SelectionLayer::addEndRow(engine::MenuItemSprite* pin, bool above) const {
    float x0 = -2 * _pinUnit;
    for (int i = 0; i < 4; ++i) {
        auto* decoration = engine::Sprite::createWithSpriteFrameName("select_back_1.png");
        const float x = 5.0f * CommonFunction::getRandInt(5, 8) + x0;
        x0 += 1.25f * decoration->getBoundingBox().size.width;
        const float y =
            above ? CommonFunction::getRandInt(2, 4) * _pinUnit : -0.5f * CommonFunction::getRandInt(3, 4) * _pinUnit;
        decoration->setPosition(x, y);
        pin->addChild(decoration);
    }
}

void SelectionLayer::onEnter() {
    ModalLayer::onEnter();
    NativeInterface::showIconAd(0);
}

// Keeps the offset between minY and 0. With a window of 800 and content of 9000, minY is -8200: 0
// shows the bottom of the map and -8200 its top. Content no taller than the window is held with
// its top at the window's top.
void SelectionLayer::scrollViewDidScroll(engine::ScrollView* view) {
    const float minY = view->getViewSize().height - view->getContentSize().height;
    const float y = view->getContentOffset().y;
    float limited = y;
    if (minY < 0) {
        if (y > 0) limited = 0;
        if (y < minY) limited = minY;
    } else {
        limited = minY;
    }
    // This also ends the chain if setting the offset below reports another scroll: the second pass
    // finds the offset within its limits and returns.
    if (limited == y) return;
    // A hard stop: no glide or scroll animation carries on past the edge.
    view->stopAllActions();
    view->getContainer()->stopAllActions();
    view->setContentOffset(engine::Vec2(0, limited), false);
}

void SelectionLayer::scrollViewDidZoom(engine::ScrollView*) {}

void SelectionLayer::stageTouch(engine::Ref* sender) {
    if (hub()->getGameLayer()) return;
    // Behind an open dialog the tap only closes that dialog, as any tap outside it does.
    if (!hub()->takeTouch(TouchGate::Control::Pin)) return;
    // Comes after the touch is taken, so with no life left the tap still closes an open dialog,
    // but it plays no sound and chooses no stage.
    if (PrivateUserDefault::getLife() <= 0) return;
    CommonFunction::myEffectPlayWithFile("main_se_btn.mp3");
    auto* pin = dynamic_cast<engine::Node*>(sender);
    if (!pin) return;
    const int stage = pin->getTag();
    Progress::chooseStage(stage);
    // Replaying the highest cleared stage unlocks nothing new; any other stage clears a stale flag.
    hub()->setIsReplyOldLvl(stage == PrivateUserDefault::getBestStage());
    hub()->showTargetLayer(stage);
}

engine::ScrollView* SelectionLayer::getScrollView() const {
    return dynamic_cast<engine::ScrollView*>(getChildByTag(kTagScrollView));
}

void SelectionLayer::updatePosition() {
    getScrollView()->setContentOffset(standardOffset(PrivateUserDefault::getBestStage()), true);
}

// Shows that bestStage has been cleared. The first part opens the next stage with a fresh pin over
// the locked one, the second gives the cleared stage its stars and lowers its number. For the last
// stage only the second part runs, and for 0 neither does.
void SelectionLayer::updateUnlockedStage(int bestStage) {
    const int b = bestStage;
    const int current = PrivateUserDefault::getCurrentStage();
    engine::MenuItemSprite* newPin = nullptr;
    engine::Label* newLabel = nullptr;
    if (b >= 1 && b < kStageCount) {
        // The original pin of stage b + 1. With 100 stages and b = 7, index 92 is stage 8.
        engine::MenuItemSprite* old = _pins[kStageCount - 1 - b];
        newPin = makeOpenPin(b + 1);
        newPin->setPosition(old->getPosition());
        // The new pin pops in only when the player has gone on to a later stage and this was no
        // replay; otherwise it stands there at full size at once.
        const bool movedOn = !hub()->getIsReplyOldLvl() && current > b;
        if (movedOn) {
            newPin->setScale(0);
            // The delay of 1.15 seconds equals the marker's wait of 0.75 plus its glide of 0.4, so
            // the pin appears as the marker arrives.
            newPin->runAction(
                engine::Sequence::create(engine::DelayTime::create(kPopInDelay), engine::ScaleTo::create(0.2f, 1)));
        }
        newLabel = numberLabel(b + 1);
        newLabel->setPosition(_pinUnit / 2, _pinUnit / 2);
        newPin->addChild(newLabel);
        // The marker hangs on the original pin: as a child of the new one it would vanish with
        // that pin's scale of 0.
        if (!hub()->getIsReplyOldLvl() && !_markers.empty()) moveMarkerTo(old, b, current > b);
        addPinInOwnMenu(newPin);
    }
    if (b >= 1 && b <= kStageCount) {
        engine::Label* label = nullptr;
        // The visible pin of this stage may be one added by an earlier call, with the original
        // hidden beneath it, so the stars and the number's move must go to the latest one.
        engine::MenuItemSprite* pin = latestPinOf(b, &label);
        if (engine::Sprite* stars = addStars(pin, PrivateUserDefault::getStar(b), 0)) _addedStars.push_back(stars);
        moveLabelLow(label);
    }
    if (newPin) {
        // The two lists must grow together, because latestPinOf uses one index for both.
        _addedLabels.push_back(newLabel);
        _addedPins.push_back(newPin);
    }
    // Scrolls by the stored best stage and not by the argument, so the save must be up to date
    // before this method is called.
    updatePosition();
}

void SelectionLayer::moveMarkerTo(engine::MenuItemSprite* holder, int bestStage, bool glide) {
    // Needs at least one marker, which the caller checks. The old marker is hidden but stays in
    // the list and on its pin.
    _markers.back()->setVisible(false);
    engine::Sprite* marker = addMarker(holder);
    const float h = boxHeight(marker);
    const engine::Vec2 above(_pinUnit / 2, _pinUnit + 0.75f * h);
    if (!glide) {
        marker->setPosition(above);
        return;
    }
    // Starts above the cleared pin and glides up to the newly opened one. The glide is a move by,
    // so it adds to the bob: the marker ends bobbing from the place where a fresh marker starts.
    const engine::Vec2 rise(pinX(bestStage + 1) - pinX(bestStage), kPinStep * _pinUnit);
    marker->setPosition(above - rise);
    marker->runAction(engine::Sequence::create(engine::DelayTime::create(kMarkerGlideDelay),
                                               engine::MoveBy::create(kMarkerGlideDuration, rise)));
}

// Searches the added pins from the newest back and falls back to the original one. The stage must
// be within 1 to kStageCount, as it is not checked here. A caller that wants only the pin passes
// null for the label.
engine::MenuItemSprite* SelectionLayer::latestPinOf(int stage, engine::Label** label) const {
    for (size_t i = _addedPins.size(); i-- > 0;) {
        if (_addedPins[i]->getTag() == stage) {
            if (label) *label = _addedLabels[i];
            return _addedPins[i];
        }
    }
    if (label) *label = _numberLabels[kStageCount - stage];
    return _pins[kStageCount - stage];
}

// Null for a stage out of range and until the full set of pins has been built.
engine::MenuItemSprite* SelectionLayer::getPin(int stage) const {
    if (stage < 1 || stage > kStageCount || _pins.size() != kStageCount) return nullptr;
    return latestPinOf(stage, nullptr);
}

// After a replay, covers the stage's pin with a fresh one showing the stored stars, so the new
// result does not mix with the old star picture beneath.
void SelectionLayer::updateStarForOldStage(int stage) {
    if (stage < 1 || stage > kStageCount) return;
    engine::MenuItemSprite* old = _pins[kStageCount - stage];
    engine::MenuItemSprite* pin = makeOpenPin(stage);
    pin->setPosition(old->getPosition());
    auto* label = numberLabel(stage);
    moveLabelLow(label);
    pin->addChild(label);
    if (engine::Sprite* stars = addStars(pin, PrivateUserDefault::getStar(stage), kStarZOrder))
        _addedStars.push_back(stars);
    addPinInOwnMenu(pin);
    // Ends the replay. A flag left set would keep updateUnlockedStage from moving the marker and
    // popping in the next pin.
    hub()->setIsReplyOldLvl(false);
}
