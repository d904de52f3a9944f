/*
 * Builds the result dialog from the hub's stored judgement and then runs it as a chain of timed
 * actions. Construction measures as it goes: the board's box places the buttons, the buttons' top
 * places the life row, and the life row's top places the star table. After a failure the back
 * button is enabled by one timer. After a clear the table schedules the stars, the stars schedule
 * the buttons, and only then can next or retry be tapped. Each tap handler first asks the hub
 * whether the dialog may still be used, then closes it and switches the layer behind it.
 */
#include "game/dialogs/ClearLayer.h"

#include <algorithm>
#include <functional>

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeIn.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/platform/Log.h"
#include "engine/platform/Random.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Sprite.h"
#include "game/board/StageData.h"
#include "game/common/CommonFunction.h"
#include "game/common/GameConstants.h"
#include "game/menus/SelectionLayer.h"
#include "game/native/NativeInterface.h"
#include "game/rules/LifeRules.h"
#include "game/rules/StageRules.h"
#include "game/save/PrivateUserDefault.h"
#include "game/save/Progress.h"
#include "game/scene/GameScene.h"

namespace {
constexpr float kTitleSize = 30;
constexpr float kLifeLostSize = 23;
constexpr float kHeaderTurnsSize = 22;
// Height of the ribbon's middle in the result header picture, as a share of its height.
constexpr float kRibbonMiddle = 35.0f / 64;
constexpr int kFirstStageWithSplash = 6;
constexpr int kSplashCode = 3;
constexpr int kIconAdShown = 2;
constexpr int kIconAdHidden = 0;
// The two clear buttons' picture is this much wider than half of what they cover.
constexpr float kButtonOverlap = 0.98275864f;
constexpr float kStarInterval = 0.35f;
constexpr float kStarsToButtons = 0.4f;  // per filled star after the first

// Stars each row of the table stands for, bottom row first, and the slot of its first star.
constexpr int kRowFirstSlot[] = {0, 0, 1, 3};

// With grey false the label keeps its default colour, as the stage number on its plate does; the
// texts that stand directly on the pale board pass true.
engine::Label* titleLabel(const std::string& text, bool grey) {
    auto* label = engine::Label::createWithSystemFont(text, kFontName, kTitleSize);
    if (grey) label->setColor(kCaptionGrey);
    return label;
}

// The grey form is the pressed look of a button. Unlike CommonFunction::button, this helper can
// mirror the picture, which the two clear buttons need.
engine::Sprite* frameSprite(const char* frameName, bool flipped, bool grey) {
    auto* sprite = engine::Sprite::createWithSpriteFrameName(frameName);
    sprite->setFlippedX(flipped);
    if (grey) sprite->setColor(engine::Color3B::GRAY);
    return sprite;
}

// The layout below is written in multiples of these heights, so it follows the font and the
// pictures instead of fixed points.
float heightOf(const engine::Node* node) { return node->getBoundingBox().size.height; }

GameScene* hub() { return GameScene::sharedGameScene(); }

// A stage whose data yields no best value counts as 0, and that 0 is passed on to the rules as it
// is.
int bestOf(int stage) { return StageData::readBest(hub()->getStage(stage), stage).value_or(0); }

// The judgement stored as the board was cleared. Without one (a dialog opened with no judged
// board) the turns are judged for showing only: nothing is stored.
PlayJudgement::Verdict judgement(int stage, int turns, int best) {
    // The stored verdict comes first because judging again here would compare the play with
    // records that the play itself may already have changed.
    if (const auto& judged = hub()->getJudgement()) return *judged;
    engine::log("Result dialog: stage %d was not judged; its %d turns are shown, not stored", stage, turns);
    return PlayJudgement::judge({stage, turns, best, PrivateUserDefault::getStar(stage),
                                 PrivateUserDefault::getBestStage(), PrivateUserDefault::getBestTurns(stage, best)});
}
}  // namespace

ClearLayer* ClearLayer::create(bool flag) { return engine::createAutoreleased<ClearLayer>(flag); }

// The flag has no effect on the dialog. The order matters: the stage must be known before the
// parts are built, and all parts must be in place before fitDialog measures the box they cover.
bool ClearLayer::init(bool) {
    if (!engine::Layer::init()) return false;
    initVariables();
    initInterfaces();
    // The result header comes down over the window's top while the dialog is open.
    const engine::Node* resultHeader = hub()->getHeader().getResultHeader();
    // The header's height is kept free at the window's top, so the scaled dialog stays below it;
    // without a header nothing is reserved.
    CommonFunction::fitDialog(this, resultHeader ? resultHeader->getBoundingBox().size.height : 0);
    if (NativeInterface::getNeedToDisplayAd()) hub()->showHeader();
    return true;
}

// The stage is copied once, so the tap handlers still mean the stage just played after the current
// stage has moved on. The star count stays 0 unless initInterfaces finds a clear.
void ClearLayer::initVariables() {
    _stage = PrivateUserDefault::getCurrentStage();
    _starCount = 0;
}

void ClearLayer::initInterfaces() {
    // Judge and store first: the life row shows the lives left after a failure.
    // The judgement was stored as the board was cleared; the dialog shows it.
    const int best = bestOf(_stage);
    const int turns = hub()->getTurn();
    const PlayJudgement::Verdict verdict = judgement(_stage, turns, best);
    const bool failed = verdict.failed();
    CommonFunction::myEffectPlayWithFile(failed ? "main_se_game_miss.mp3" : "main_se_clear.mp3");

    dressResultHeader(failed, turns);
    const engine::Rect frame = addFrameAndNumber();
    // Both branches build the button menu under kTagMenu and return the height for the life row,
    // so addLifeRow needs to know the outcome only for the hearts and the lost-life text.
    const float lifeFrameY = failed ? addFailureElements(frame, best) : addClearButtons(frame);
    const engine::Rect lifeFrame = addLifeRow(frame, lifeFrameY, failed);
    // A failure ends here: there is no star table, so showStars and showButton are not scheduled
    // and getStarCount stays 0.
    if (failed) return;

    // The count must be set before the table is built, since addStarTable compares each row with
    // it to find the label to pulse.
    _starCount = verdict.stars;
    addStarTable(frame, lifeFrame, best);
}

std::string ClearLayer::turnsText(int turns) {
    if (CommonFunction::isJapanese()) return engine::stringFormat("%d ターン", turns);
    // Only a count of exactly 1 takes the singular, so 0 reads "0 turns".
    return engine::stringFormat(turns == 1 ? "%d turn" : "%d turns", turns);
}

void ClearLayer::dressResultHeader(bool failed, int turns) {
    // The result header comes down over the header's turn counter: it shows the turns in its
    // place, on a finish ribbon after a clear and a plain one after a failure.
    engine::Sprite* header = hub()->getHeader().getResultHeader();
    if (!header) return;
    // The picture is changed before the label is placed, because the label's position is taken
    // from the header's content size.
    header->setSpriteFrame(failed ? "ending_header_fail.png" : "ending_header.png");
    // The header belongs to the hub and not to this dialog, so a label left by an earlier result
    // must go first or two texts would lie on each other.
    header->removeChildByTag(kTagHeaderTurns);
    auto* label = engine::Label::createWithSystemFont(turnsText(turns), kFontName, kHeaderTurnsSize);
    label->setPosition(header->getContentSize().width / 2, header->getContentSize().height * kRibbonMiddle);
    header->addChild(label, kTagHeaderTurns, kTagHeaderTurns);
}

// Returns the board's box in the layer's own coordinates, before fitDialog scales the layer. The
// other parts are placed against this box and so scale together with it.
engine::Rect ClearLayer::addFrameAndNumber() {
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    auto* frame = engine::Sprite::createWithSpriteFrameName("ending_frame.png");
    frame->setPosition(win.width / 2, win.height / 2);
    addChild(frame, 0, 0);
    const engine::Rect box = frame->getBoundingBox();

    auto* plate = engine::Sprite::createWithSpriteFrameName("ending_level.png");
    plate->setPosition(box.getMidX(), box.getMaxY());
    addChild(plate, 5, 5);

    auto* number = titleLabel(engine::stringFormat("%d", _stage), false);
    number->setPosition(plate->getPositionX() - 1, plate->getBoundingBox().getMaxY() - 0.6f * heightOf(number));
    addChild(number, 6, 6);
    return box;
}

// Texts are laid out downwards from the board's top and the button upwards from its foot. The
// returned height lies 3 points under the button's top edge, so the life row overlaps it slightly:
// with a button 60 high the menu stands 29 above the board's foot and the row's bottom 56 above
// it.
float ClearLayer::addFailureElements(const engine::Rect& frame, int best) {
    const bool japanese = CommonFunction::isJapanese();
    auto* verdict = titleLabel(engine::stringFormat(japanese ? "レベル %d 失敗" : "Level %d fail", _stage), true);
    verdict->setPosition(frame.getMidX(), frame.getMaxY() - 1.5f * heightOf(verdict));
    addChild(verdict, 10, 10);

    const float separatorY = verdict->getPositionY() - 0.75f * heightOf(verdict);
    auto* separator = engine::Sprite::createWithSpriteFrameName("ending_frame_life.png");
    // The life frame's picture, squashed to a hundredth of its height and half transparent, serves
    // as the thin dividing line.
    separator->setScaleY(0.01f);
    separator->setOpacity(128);
    separator->setPosition(frame.getMidX(), separatorY);
    addChild(separator, 11, 11);

    auto* target = titleLabel(
        engine::stringFormat(japanese ? "目標 %d ターン" : "Aim to %d turn", StageRules::targetTurns(best)), true);
    target->setPosition(frame.getMidX(), separatorY - 1.65f * heightOf(target));
    addChild(target, 10, 10);

    auto* back = engine::MenuItemSprite::create(frameSprite("ending_bg_3.png", false, false),
                                                frameSprite("ending_bg_3.png", false, true),
                                                [this](engine::Ref*) { backTapped(); });
    const float itemHeight = heightOf(back);
    auto* menu = engine::Menu::create(back);
    back->setPosition(0, 0);
    menu->setAnchorPoint(engine::Vec2(0.5f, 0));
    menu->setPosition(frame.getMidX(), frame.getMinY() + itemHeight / 2 - 1);
    // Here the menu as a whole is disabled, not its item, so showButtonWhenLose has only the menu
    // to enable.
    menu->setEnabled(false);
    menu->setOpacity(0);
    addChild(menu, kTagMenu, kTagMenu);

    // The caption is a child of the layer and not of the button, so it needs its own position and
    // its own fade, which starts 0.04 s after the button's.
    auto* caption = CommonFunction::sprite("ending_btn_back.png");
    caption->setPosition(frame.getMidX(), menu->getPositionY());
    caption->setOpacity(0);
    addChild(caption, 4, 4);

    menu->runAction(engine::Sequence::create(engine::DelayTime::create(0.25f), engine::FadeIn::create(0.25f)));
    // The timer runs on the layer and enables the button at 0.25 s, just as its fade begins; a tap
    // therefore counts before the picture is fully visible.
    runAction(engine::Sequence::create(engine::DelayTime::create(0.25f),
                                       engine::CallFunc::create([this] { showButtonWhenLose(); })));
    caption->runAction(engine::Sequence::create(engine::DelayTime::create(0.29f), engine::FadeIn::create(0.25f)));
    return menu->getPositionY() + itemHeight / 2 - 3;
}

float ClearLayer::addClearButtons(const engine::Rect& frame) {
    // Each button is stretched to slightly more than half the board, so that the two meet without
    // a gap. With a board 300 wide and a picture 150 wide the scale is 150 / (150 * 0.98275864),
    // about 1.0175, and each button covers about 152.6 points.
    const float buttonScale =
        (frame.size.width / 2) /
        (engine::Sprite::createWithSpriteFrameName("ending_back.png")->getBoundingBox().size.width * kButtonOverlap);
    // Builds one button, mirrored in both its normal and its pressed picture. The text is a child
    // of the item and is placed in the picture's unscaled size, so it moves and stretches with the
    // button.
    auto makeButton = [buttonScale](const char* picture, const char* caption, int tag, std::function<void()> tapped) {
        auto* normal = frameSprite(picture, true, false);
        auto* item = engine::MenuItemSprite::create(normal, frameSprite(picture, true, true),
                                                    [tapped](engine::Ref*) { tapped(); });
        auto* text = CommonFunction::sprite(caption);
        text->setPosition(normal->getContentSize().width / 2, 0.2f * normal->getContentSize().height);
        item->addChild(text);
        item->setTag(tag);
        item->setScaleX(buttonScale);
        // Each item starts invisible and disabled. showButton fades it in and enableButton makes
        // it tappable, both finding it by the tag set here.
        item->setOpacity(0);
        item->setEnabled(false);
        return item;
    };
    auto* next = makeButton("ending_back.png", "ending_next_txt.png", kTagNext, [this] { nextTapped(); });
    auto* retry = makeButton("ending_retry.png", "ending_retry_txt.png", kTagRetry, [this] { restartTapped(); });

    auto* menu = engine::Menu::create(retry, next);
    // The negative padding makes the neighbours overlap by one more point.
    menu->alignItemsHorizontallyWithPadding(-1);
    const float retryHeight = heightOf(retry);
    menu->setAnchorPoint(engine::Vec2(0.5f, 0));
    menu->setPosition(frame.getMidX(), frame.getMinY() + 0.475f * retryHeight);
    addChild(menu, kTagMenu, kTagMenu);
    // With buttons 80 high the menu stands 38 above the board's foot and the life row's bottom 75
    // above it, 3 points under the buttons' top edge.
    return menu->getPositionY() + retryHeight / 2 - 3;
}

engine::Rect ClearLayer::addLifeRow(const engine::Rect& frame, float lifeFrameY, bool failed) {
    auto* lifeFrame = engine::Sprite::createWithSpriteFrameName("ending_frame_life.png");
    // With the anchor at the bottom edge, lifeFrameY is where the row begins, whatever the
    // picture's height.
    lifeFrame->setAnchorPoint(engine::Vec2(0.5f, 0));
    lifeFrame->setPosition(frame.getMidX(), lifeFrameY);
    addChild(lifeFrame, 7, 7);
    const engine::Rect box = lifeFrame->getBoundingBox();

    const int lives = PrivateUserDefault::getLife();
    // The row is split into equal cells, one for each possible life, and heart i sits in the
    // middle of cell i: with cells 50 wide the third heart stands at 3 * 50 - 25 = 125 from the
    // row's left edge.
    const float cell = box.size.width / LifeRules::kMaxLives;
    for (int i = 1; i <= LifeRules::kMaxLives; ++i) {
        auto* heart =
            engine::Sprite::createWithSpriteFrameName(i <= lives ? "select_life_on.png" : "select_life_off.png");
        heart->setScale(1.2f);
        // After a failure the hearts sit near the row's bottom to leave its upper part to the
        // "Life -1!" text; after a clear they are centred.
        const float y = failed ? box.getMinY() + heightOf(heart) / 2 + 7 : box.getMinY() + box.size.height / 2;
        heart->setPosition(box.getMinX() + i * cell - cell / 2, y);
        addChild(heart, 8, 8);
    }
    if (failed) {
        auto* lost = engine::Label::createWithSystemFont("Life -1!", kFontName, kLifeLostSize);
        lost->setPosition(box.getMidX(), box.getMaxY() - heightOf(lost) / 2 - 5);
        addChild(lost, 9, 9);
    }
    return box;
}

// Builds a triangle of empty slots, one in the lowest row and one more in each row above, with the
// turn limit at the right. The slots are stored in building order, and showStars relies on that
// order to find the earned row.
void ClearLayer::addStarTable(const engine::Rect& frame, const engine::Rect& lifeFrame, int best) {
    // Row centres in star heights above the life row; index 0 is a filler, since rows count from
    // 1. Stars 40 high give centres at 40, 90 and 140. The table must have an entry for every row
    // up to kMaxStars.
    constexpr float kRowHeights[] = {0, 1.0f, 2.25f, 3.5f};
    for (int row = 1; row <= StageRules::kMaxStars; ++row) {
        float rowY = 0;
        for (int k = 1; k <= row; ++k) {
            auto* slot = engine::Sprite::createWithSpriteFrameName("select_bigstar_1.png");
            slot->setOpacity(128);
            const engine::Size size = slot->getBoundingBox().size;
            rowY = lifeFrame.getMaxY() + kRowHeights[row] * size.height;
            // The first slot's centre is one star width from the board's left edge, and the slots
            // stand 5 points apart: stars 40 wide are centred at 40, 85 and 130.
            slot->setPosition(frame.getMinX() + k * size.width + (k - 1) * 5, rowY);
            addChild(slot, 12, 12);
            _starSlots.push_back(slot);
        }
        // Row r stands for r stars and the most turns that earn them.
        auto* turns = titleLabel(engine::stringFormat("%d turns", StageRules::turnsForStars(best, row)), true);
        // Anchored at the right edge, so the limits line up however many digits they have.
        turns->setAnchorPoint(engine::Vec2(1, 0.5f));
        turns->setPosition(frame.getMaxX() - 15, rowY - 5);
        addChild(turns, 10, 10);
        // Only the earned row's label pulses. The pulse ends at 0.5 + 0.15 + 0.1 = 0.75 s, the
        // moment at which the first star starts.
        if (row == _starCount) {
            turns->runAction(engine::Sequence::create(engine::DelayTime::create(0.5f),
                                                      engine::ScaleTo::create(0.15f, 1.5f),
                                                      engine::ScaleTo::create(0.1f, 1.0f)));
        }
    }
    runAction(
        engine::Sequence::create(engine::DelayTime::create(0.75f), engine::CallFunc::create([this] { showStars(); })));
}

void ClearLayer::showStars() {
    // Without a star there is no earned row, and the button delay computed below would be
    // negative.
    if (_starCount <= 0) return;
    for (int k = 0; k < _starCount; ++k) {
        // Two stars fill slots 1 and 2, the second row; three stars fill slots 3, 4 and 5.
        engine::Sprite* slot = _starSlots[kRowFirstSlot[_starCount] + k];
        auto* star = engine::Sprite::createWithSpriteFrameName("select_bigstar_2.png");
        star->setOpacity(0);
        star->setScale(3.0f);
        star->setPosition(slot->getPosition());
        addChild(star, 13, 13);
        const float delay = k * kStarInterval;
        // The fade and the scaling are separate sequences with the same delay, so they run side by
        // side: the star appears within 0.1 s while it grows briefly and then drops to its normal
        // size with its sound.
        star->runAction(engine::Sequence::create(engine::DelayTime::create(delay), engine::FadeIn::create(0.1f)));
        star->runAction(engine::Sequence::create(
            engine::DelayTime::create(delay), engine::CallFunc::create([this] { playSoundStar(); }),
            engine::ScaleTo::create(0.15f, 3.25f), engine::ScaleTo::create(0.25f, 1.0f)));
    }
    // The buttons do not wait for the last star to settle. With three stars showButton runs at 0.8
    // s, while the third star starts at 0.7 s and reaches its normal size at 1.1 s.
    runAction(engine::Sequence::create(engine::DelayTime::create((_starCount - 1) * kStarsToButtons),
                                       engine::CallFunc::create([this] { showButton(); })));
}

void ClearLayer::playSoundStar() { CommonFunction::myEffectPlayWithFile("main_se_star.mp3"); }

// Needs the menu of addClearButtons: the failure menu's item carries neither of these tags, so the
// lookups would find nothing there.
void ClearLayer::showButton() {
    engine::Node* menu = getChildByTag(kTagMenu);
    engine::Node* next = menu->getChildByTag(kTagNext);
    engine::Node* retry = menu->getChildByTag(kTagRetry);
    next->runAction(engine::Sequence::create(engine::DelayTime::create(0.24f), engine::FadeIn::create(0.25f)));
    retry->runAction(engine::Sequence::create(engine::DelayTime::create(0.2f), engine::FadeIn::create(0.25f)));
    // The random part adds at most 0.09 s, so the splash step comes at most 0.39 s after the
    // buttons are enabled.
    const float splashDelay = 0.3f + static_cast<float>(engine::Random::next() % 10) * 0.01f;
    // One sequence on the next button serves both buttons: it enables them at 0.24 s, when next
    // begins to fade in, and then goes on to the splash.
    next->runAction(engine::Sequence::create(engine::DelayTime::create(0.24f),
                                             engine::CallFunc::create([this] { enableButton(); }),
                                             engine::DelayTime::create(splashDelay), engine::CallFunc::create([this] {
                                                 if (_stage >= kFirstStageWithSplash)
                                                     NativeInterface::showAdSplash(kSplashCode);
                                             })));
}

void ClearLayer::enableButton() {
    auto* menu = static_cast<engine::Menu*>(getChildByTag(kTagMenu));
    menu->setEnabled(true);
    // The items were disabled one by one, so enabling the menu alone would leave them dead.
    static_cast<engine::MenuItem*>(menu->getChildByTag(kTagNext))->setEnabled(true);
    static_cast<engine::MenuItem*>(menu->getChildByTag(kTagRetry))->setEnabled(true);
}

void ClearLayer::showButtonWhenLose() { static_cast<engine::Menu*>(getChildByTag(kTagMenu))->setEnabled(true); }

// The callback captures nothing, so it does not depend on this dialog still existing when it runs.
// It opens the refill dialog when no life is left. The header is hidden only when the hub really
// began to close the dialog.
void ClearLayer::closeTarget() {
    const bool closing = hub()->closeDialog(this, [] {
        if (PrivateUserDefault::getLife() <= 0) hub()->showingIAPLayer();
    });
    if (closing) hub()->hideHeader();
}

// The tag tells the two outcomes apart: a failure menu has no next item, so its single item is
// returned instead.
engine::MenuItem* ClearLayer::getMainButton() const {
    engine::Node* menu = getChildByTag(kTagMenu);
    auto* next = menu ? dynamic_cast<engine::MenuItem*>(menu->getChildByTag(kTagNext)) : nullptr;
    return next ? next : CommonFunction::firstItemOf(menu);
}

void ClearLayer::nextTapped() {
    // A second tap during the slide must not update the map or switch screens again.
    if (!hub()->mayUseDialog(this)) return;
    closeTarget();
    // This moves the current stage on, while _stage still names the cleared one, whose stars the
    // map refreshes below.
    Progress::chooseStage(_stage + 1);
    SelectionLayer* map = hub()->getSelectionLayer();
    map->updateUnlockedStage(PrivateUserDefault::getBestStage());
    map->updateStarForOldStage(_stage);
    hub()->showBackOfGameLayer(false, false);
}

// Updates the map as nextTapped does but chooses no new stage, so the current stage stays as it
// was.
void ClearLayer::restartTapped() {
    if (!hub()->mayUseDialog(this)) return;
    closeTarget();
    SelectionLayer* map = hub()->getSelectionLayer();
    map->updateUnlockedStage(PrivateUserDefault::getBestStage());
    // The stage just played: its pin shows the stars now stored, whatever happens next.
    map->updateStarForOldStage(_stage);
    hub()->setIsReplyOldLvl(true);
    hub()->showBackOfGameLayer(true, true);
}

// A failure stores no stars and no best stage, so the map needs no update here.
void ClearLayer::backTapped() {
    if (!hub()->mayUseDialog(this)) return;
    closeTarget();
    hub()->showBackOfGameLayer(false, false);
}

void ClearLayer::onEnter() {
    engine::Layer::onEnter();
    NativeInterface::attachIconAd();
}

void ClearLayer::onEnterTransitionDidFinish() {
    engine::Layer::onEnterTransitionDidFinish();
    NativeInterface::showIconAd(kIconAdShown);
}

// Hiding the icon here, and not in the tap handlers, covers every way in which the dialog can
// leave the scene.
void ClearLayer::onExit() {
    NativeInterface::showIconAd(kIconAdHidden);
    engine::Layer::onExit();
}
