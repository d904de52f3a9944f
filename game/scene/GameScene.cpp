#include "game/scene/GameScene.h"

#include <algorithm>

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeIn.h"
#include "engine/actions/FadeTo.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Types.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/board/GameLayer.h"
#include "game/board/StageData.h"
#include "game/common/CommonFunction.h"
#include "game/common/GameConstants.h"
#include "game/dialogs/ClearLayer.h"
#include "game/dialogs/IAPLayer.h"
#include "game/menus/SelectionLayer.h"
#include "game/menus/SettingLayer.h"
#include "game/menus/TargetLayer.h"
#include "game/native/NativeInterface.h"
#include "game/save/PrivateUserDefault.h"
#include "game/scene/KeyboardRouter.h"
#include "game/scene/LifeClock.h"
#include "game/scene/NotificationLayer.h"
#include "game/scene/TutorialLayer.h"

namespace {
GameScene* s_sharedGameScene = nullptr;

constexpr uint8_t kDimmedOpacity = 130;
constexpr int kTutorialStage = 1;
constexpr float kClockFontSize = 12;
constexpr float kCounterFontSize = 25;
constexpr float kTargetFontSize = 20;

engine::Size windowSize() { return engine::Director::getInstance()->getWinSize(); }

engine::Label* greyLabel(const std::string& text, float size) {
    auto* label = engine::Label::createWithSystemFont(text, kFontName, size);
    label->setColor(engine::Color3B::GRAY);
    return label;
}

std::string targetText(int turns) {
    return CommonFunction::isJapanese() ? engine::stringFormat("目標 %d ターン", turns)
                                        : engine::stringFormat("Aim to %d turn", turns);
}

// Minutes and seconds, two digits each.
std::string clockText(int seconds) { return engine::stringFormat("%.2d:%.2d", seconds / 60, seconds % 60); }

// Seconds left in the running regeneration period, 0 when none runs.
int secondsLeftInPeriod() { return LifeClock::secondsLeft(PrivateUserDefault::getLifeTime(), engine::Clock::now()); }
}  // namespace

engine::Scene* GameScene::sceneWithGameMode(_GameMode mode) { return sceneWithGameMode(mode, false); }

engine::Scene* GameScene::sceneWithGameMode(_GameMode mode, bool flag) {
    engine::Scene* scene = engine::Scene::create();
    GameScene* hub = createWithGameMode(mode, flag);
    if (hub) scene->addChild(hub, 0, 1);
    return scene;
}

GameScene* GameScene::createWithGameMode(_GameMode mode, bool flag) {
    auto* hub = new GameScene();
    if (!hub->initWithGameMode(mode, flag)) {
        delete hub;
        return nullptr;
    }
    hub->autorelease();
    return hub;
}

GameScene* GameScene::sharedGameScene() { return s_sharedGameScene; }

bool GameScene::initWithGameMode(_GameMode mode, bool /*flag*/) {
    if (!engine::Layer::init()) return false;
    _gameMode = mode;
    _isReplyOldLvl = false;
    s_sharedGameScene = this;
    initVariables();
    initInterfaces(mode);
    if (SelectionLayer* map = SelectionLayer::create()) addChild(map, kTagSelection, kTagSelection);
    if (PrivateUserDefault::getLife() < 1) showingIAPLayer();
    KeyboardRouter::attachTo(this);
    return true;
}

void GameScene::initVariables() {
    _turn = 0;
    _maxViewY = 0;
    _lifePlateRight = 0;
    _settingsLeft = 0;
    _headerMiddleY = 0;
}

void GameScene::initInterfaces(_GameMode /*mode*/) {
    addCoverLayers();
    addHeaderPlates();
    addCounters();
    addSettingsButton();
    addHearts();
    addClock();
    schedule([this](float dt) { updateTime(dt); }, 1.0f, "updateTime");
    addTargetAndResultHeader();
}

void GameScene::addCoverLayers() {
    const engine::Size window = windowSize();
    auto* dimmer = engine::LayerColor::create(engine::Color4B(0, 0, 0, kDimmedOpacity), window.width, window.height);
    dimmer->setPosition(0, 0);
    dimmer->setOpacity(0);
    addChild(dimmer, kTagDimmer, kTagDimmer);
    auto* cover = engine::LayerColor::create(engine::Color4B(0, 0, 0, 255), window.width, window.height);
    cover->setOpacity(0);
    addChild(cover, kTagCover, kTagCover);
}

void GameScene::addHeaderPlates() {
    const engine::Size window = windowSize();
    auto* frame = engine::Sprite::createWithSpriteFrameName("select_header_frame.png");
    frame->setAnchorPoint({0.5f, 1});
    frame->setPosition(window.width / 2, window.height);
    // Across the whole width of a window wider than the picture (landscape).
    frame->setScaleX(std::max(1.0f, window.width / frame->getContentSize().width));
    addChild(frame, kTagHeaderFrame, kTagHeaderFrame);
    _maxViewY = frame->getBoundingBox().getMinY();
    _headerMiddleY = frame->getBoundingBox().getMidY();

    auto* lifePlate = engine::Sprite::createWithSpriteFrameName("select_header_btn_life.png");
    lifePlate->setAnchorPoint({0, 1});
    lifePlate->setPosition(0, window.height);
    addChild(lifePlate, kTagLifePlate, kTagLifePlate);
    _lifePlateRight = lifePlate->getBoundingBox().getMaxX();

    // During a stage the turn plate covers the life plate.
    auto* turnPlate = engine::Sprite::createWithSpriteFrameName("main_header_btn_turn.png");
    turnPlate->setAnchorPoint({0, 1});
    turnPlate->setVisible(false);
    turnPlate->setPosition(lifePlate->getPosition());
    addChild(turnPlate, kTagTurnPlate, kTagTurnPlate);
}

void GameScene::addCounters() {
    const engine::Size window = windowSize();
    const engine::Size plate = getChildByTag(kTagLifePlate)->getContentSize();
    const engine::Vec2 position(plate.width / 2, window.height - plate.height / 3);
    auto* lives = engine::Label::createWithSystemFont(std::to_string(PrivateUserDefault::getLife()), kFontName,
                                                      kCounterFontSize);
    lives->setPosition(position);
    addChild(lives, kTagLifeLabel, kTagLifeLabel);
    auto* turns = engine::Label::createWithSystemFont("0", kFontName, kCounterFontSize);
    turns->setVisible(false);
    turns->setPosition(position);
    addChild(turns, kTagTurnLabel, kTagTurnLabel);
}

void GameScene::addSettingsButton() {
    const engine::Size window = windowSize();
    auto* button = CommonFunction::button("select_header_btn_setting.png", [this] { settingTapped(); });
    button->setAnchorPoint({1, 1});
    button->setPosition(window.width, window.height);
    _settingsLeft = button->getBoundingBox().getMinX();
    auto* menu = engine::Menu::create(button);
    menu->setPosition(0, 0);
    addChild(menu, kTagHeaderMenu, kTagHeaderMenu);
}

void GameScene::addHearts() {
    const engine::Size window = windowSize();
    const int lives = PrivateUserDefault::getLife();
    const float spacing = (_settingsLeft - _lifePlateRight) / 5;
    for (int i = 1; i <= kMaxLives; ++i) {
        auto* heart = engine::Sprite::createWithSpriteFrameName("select_life_off.png");
        const float y = lives == kMaxLives ? _headerMiddleY : window.height - 0.75f * heart->getContentSize().height;
        heart->setPosition(_lifePlateRight + i * spacing - spacing / 2, y);
        addChild(heart, kTagHeart, kTagHeart);
        _emptyHearts.push_back(heart);
    }
    for (int i = 1; i <= kMaxLives; ++i) {
        auto* heart = engine::Sprite::createWithSpriteFrameName("select_life_on.png");
        heart->setPosition(_emptyHearts[i - 1]->getPosition());
        if (i > lives) heart->setOpacity(0);
        addChild(heart, kTagHeart, kTagHeart);
        _fullHearts.push_back(heart);
    }
}

void GameScene::addClock() {
    const engine::Size window = windowSize();
    const bool japanese = CommonFunction::isJapanese();
    const bool counting = PrivateUserDefault::getLife() <= kMaxLives - 1;
    auto* caption = greyLabel(japanese ? "次のライフ回復まで " : " UNTIL YOUR NEXT LIFE", kClockFontSize);
    caption->setVisible(counting);
    const float clockWidth = engine::Label::createWithSystemFont("10:10", kFontName, kClockFontSize)->getContentSize().width;
    const float y = _maxViewY + caption->getContentSize().height / 2 + 1;
    // The time follows the Japanese caption and precedes the English one.
    caption->setPosition(japanese ? window.width / 2 - clockWidth / 2 : window.width / 2 + clockWidth / 2, y);
    addChild(caption, kTagClockCaption, kTagClockCaption);

    auto* clock = greyLabel(clockText(secondsLeftInPeriod()), kClockFontSize);
    clock->setVisible(counting);
    const engine::Rect captionBox = caption->getBoundingBox();
    clock->setAnchorPoint(japanese ? engine::Vec2(0, 0.5f) : engine::Vec2(1, 0.5f));
    clock->setPosition(japanese ? captionBox.getMaxX() : captionBox.getMinX(), y);
    addChild(clock, kTagClock, kTagClock);
}

void GameScene::addTargetAndResultHeader() {
    const engine::Size window = windowSize();
    auto* target = greyLabel(targetText(0), kTargetFontSize);
    target->setVisible(false);
    target->setPosition(window.width / 2, _headerMiddleY);
    addChild(target, kTagTarget, kTagTarget);

    auto* resultHeader = engine::Sprite::createWithSpriteFrameName("ending_header.png");
    resultHeader->setScale(CommonFunction::widthFitScale(resultHeader->getContentSize().width));
    resultHeader->setPosition(window.width / 2, window.height + resultHeader->getBoundingBox().size.height / 2);
    addChild(resultHeader, kTagResultHeader, kTagResultHeader);
}

void GameScene::onEnter() {
    engine::Layer::onEnter();
    // The hub enters the screen once: it is never removed from the one scene.
    CommonFunction::myBackgroundMusicPlayWithFile("main_se_bgm.mp3", true);
    NativeInterface::showIconAd(0);
}

// Dialogs

bool GameScene::waitForOtherDialog(std::function<void()> request) {
    if (!_gate.hasDialog()) return false;
    _waitingDialogs.push_back(std::move(request));
    // The dialog that follows keeps the screen dimmed, also while the one before slides away.
    fadeDimmer(true);
    return true;
}

void GameScene::openDialog(engine::Node* dialog, int tag) {
    _gate.dialogOpened(tag);
    showBackLayer(true);
    if (tag == kTagClear || tag == kTagNotify) {
        if (GameLayer* board = getGameLayer()) board->setControlButtonEnable(false, 0);
    }
    const float height = windowSize().height;
    dialog->setPosition(0, height);
    dialog->runAction(engine::Sequence::create(engine::MoveTo::create(0.15f, {0, -40}),
                                               engine::MoveTo::create(0.15f * 1.35f, {0, 5}),
                                               engine::MoveTo::create(0.15f, {0, -1})));
    addChild(dialog, tag, tag);
}

void GameScene::showTargetLayer(int stage) {
    if (getTargetLayer()) return;
    if (waitForOtherDialog([this, stage] { showTargetLayer(stage); })) return;
    if (TargetLayer* dialog = TargetLayer::create(stage)) openDialog(dialog, kTagTargetDialog);
}

void GameScene::showClearLayer() {
    if (getClearLayer()) return;
    if (waitForOtherDialog([this] { showClearLayer(); })) return;
    _gate.judgementOver();
    if (ClearLayer* dialog = ClearLayer::create(true)) openDialog(dialog, kTagClear);
}

void GameScene::showNotifyLayer() {
    if (getNotifyLayer()) return;
    if (waitForOtherDialog([this] { showNotifyLayer(); })) return;
    if (NotificationLayer* dialog = NotificationLayer::create()) openDialog(dialog, kTagNotify);
}

void GameScene::showFirstPageTutorial() {
    if (getTutorialLayer()) return;
    if (waitForOtherDialog([this] { showFirstPageTutorial(); })) return;
    if (TutorialLayer* dialog = TutorialLayer::create()) openDialog(dialog, kTagTutorial);
}

void GameScene::showingIAPLayer() {
    if (PrivateUserDefault::getLife() > 0) return;
    _gate.dialogComing();
    refreshHeader();
    runAction(engine::Sequence::create(engine::DelayTime::create(0.75f), engine::CallFunc::create([this] {
                                           _gate.dialogArrived();
                                           showIAPLayer();
                                           if (!_gate.hasDialog()) dialogGone();
                                       })));
}

void GameScene::showIAPLayer() {
    if (getIAPLayer()) return;
    if (waitForOtherDialog([this] { showIAPLayer(); })) return;
    if (IAPLayer* dialog = IAPLayer::create()) openDialog(dialog, kTagIAP);
}

void GameScene::settingTapped() {
    // A second press while the popup is open only sounds.
    const bool popupOpen = getSettingLayer() && mayUseDialog(getSettingLayer());
    if (!popupOpen && !mayTouch(TouchGate::Control::SettingsButton)) return;
    if (!popupOpen) {
        const bool playing = _gameMode == kGameModePlaying;
        if (SettingLayer* popup = SettingLayer::create(!playing)) {
            if (playing) {
                if (GameLayer* board = getGameLayer()) board->setControlButtonEnable(false, 0);
            }
            openDialog(popup, kTagSetting);
        }
    }
    CommonFunction::myEffectPlayWithFile("main_se_btn.mp3");
}

void GameScene::showBackLayer(bool dim) {
    setButtonTouchEnable(!dim && mayTouch(TouchGate::Control::SettingsButton));
    fadeDimmer(dim);
}

void GameScene::fadeDimmer(bool dim) {
    if (dim == _dimmed) return;
    _dimmed = dim;
    engine::Node* dimmer = getChildByTag(kTagDimmer);
    dimmer->stopAllActions();
    dimmer->runAction(engine::FadeTo::create(0.25f, dim ? kDimmedOpacity : 0));
}

void GameScene::setButtonTouchEnable(bool enable) {
    if (auto* menu = dynamic_cast<engine::Menu*>(getChildByTag(kTagHeaderMenu))) menu->setEnabled(enable);
}

void GameScene::refreshHeader() { setButtonTouchEnable(mayTouch(TouchGate::Control::SettingsButton)); }

// Who may act now

bool GameScene::mayTouch(TouchGate::Control control) const {
    if (!_gate.mayTouch(control)) return false;
    // The header stays locked while the first stage's guide leads the moves.
    if (control == TouchGate::Control::SettingsButton) {
        const GameLayer* board = getGameLayer();
        return !(board && board->isGuided());
    }
    return true;
}

bool GameScene::takeTouch(TouchGate::Control control) {
    if (mayTouch(control)) return true;
    if (!_gate.isSwitching()) dismissOpenDialog();
    return false;
}

bool GameScene::mayUseDialog(const engine::Node* dialog) const {
    return dialog && dialog->getParent() == this && _gate.mayUseDialog(dialog->getTag());
}

void GameScene::dialogClosing(const engine::Node* dialog) {
    _gate.dialogClosing(dialog->getTag());
    // The dim clears as the last dialog starts to slide out; a dialog waiting to follow keeps it.
    if (_waitingDialogs.empty() && _gate.allDialogsClosing()) fadeDimmer(false);
}

void GameScene::stageJudged() {
    _gate.stageJudged();
    refreshHeader();
}

void GameScene::dismissOpenDialog() {
    if (TargetLayer* target = getTargetLayer()) {
        target->closeTarget();
    } else if (SettingLayer* setting = getSettingLayer()) {
        setting->closeSetting();
    } else if (NotificationLayer* notify = getNotifyLayer()) {
        notify->closeTarget();
        if (GameLayer* board = getGameLayer()) board->setControlButtonEnable(true, 0);
    } else if (TutorialLayer* tutorial = getTutorialLayer()) {
        if (tutorial->getCanTouch()) tutorial->closeTarget();
    }
}

void GameScene::removeChild(engine::Node* child, bool cleanup) {
    const int tag = child ? child->getTag() : 0;
    const bool isDialog = child && child->getParent() == this &&
                          (tag == kTagTargetDialog || tag == kTagSetting || tag == kTagClear || tag == kTagTutorial ||
                           tag == kTagIAP || tag == kTagNotify);
    engine::Layer::removeChild(child, cleanup);
    if (!isDialog) return;
    _gate.dialogGone(tag);
    dialogGone();
}

// The next waiting dialog opens; with none, the screen is undimmed and the header given back.
void GameScene::dialogGone() {
    if (_gate.hasDialog()) return;
    if (!_waitingDialogs.empty()) {
        const std::function<void()> request = std::move(_waitingDialogs.front());
        _waitingDialogs.erase(_waitingDialogs.begin());
        request();
        return;
    }
    showBackLayer(false);
}

// The covered switch between map and board

void GameScene::showBackOfGameLayer(bool show, bool restart) {
    auto* fadeIn = engine::FadeTo::create(0.5f, 255);
    auto* fadeOut = engine::FadeTo::create(0.5f, 0);
    auto* closeBoard = engine::CallFunc::create([this] { closeGameLayer(); });
    auto* openBoard = engine::CallFunc::create([this] { showGameLayer(); });
    auto* switchEnded = engine::CallFunc::create([this] {
        _gate.switchEnded();
        refreshHeader();
    });
    engine::Sequence* switchSequence = nullptr;
    if (restart) {
        switchSequence = engine::Sequence::create(fadeIn, closeBoard, openBoard, fadeOut, switchEnded);
    } else if (show) {
        switchSequence = engine::Sequence::create(fadeIn, openBoard, fadeOut, switchEnded);
    } else {
        switchSequence = engine::Sequence::create(fadeIn, closeBoard, fadeOut, switchEnded);
    }
    // From now until the cover is clear nothing else reacts.
    _gate.switchStarted();
    refreshHeader();
    engine::Node* cover = getChildByTag(kTagCover);
    cover->stopAllActions();
    cover->runAction(switchSequence);
}

void GameScene::showGameLayer() {
    _gameMode = kGameModePlaying;
    updateInterface(true);
    if (!getGameLayer()) {
        GameLayer* board = GameLayer::create();
        if (!board) {
            engine::log("Stage %d cannot be opened; back to the stage map", PrivateUserDefault::getCurrentStage());
            _gameMode = kGameModeSelection;
            updateInterface(false);
            return;
        }
        addChild(board, kTagGame, kTagGame);
    }
    // The board covers the map; hidden, the map's scroll view cannot be dragged underneath it.
    if (SelectionLayer* map = getSelectionLayer()) map->setVisible(false);
    if (PrivateUserDefault::getCurrentStage() == kTutorialStage) showFirstPageTutorial();
}

void GameScene::closeGameLayer() {
    _gate.judgementOver();
    _turn = -1;
    _gameMode = kGameModeSelection;
    updateTurn(0);
    updateInterface(false);
    if (GameLayer* board = getGameLayer()) board->closeGameLayer();
    if (SelectionLayer* map = getSelectionLayer()) map->setVisible(true);
}

// The header

void GameScene::showHeader() {
    engine::Node* header = getChildByTag(kTagResultHeader);
    header->runAction(engine::Sequence::create(
        engine::DelayTime::create(0.15f), engine::MoveBy::create(0.25f, {0, -header->getBoundingBox().size.height})));
}

void GameScene::hideHeader() {
    engine::Node* header = getChildByTag(kTagResultHeader);
    header->runAction(engine::MoveBy::create(0.25f, {0, header->getBoundingBox().size.height}));
}

void GameScene::updateInterface(bool playing) {
    // A heart gain still running would undo the new face.
    for (auto* heart : _fullHearts) {
        heart->stopAllActions();
        heart->setScale(1.0f);
    }
    for (int tag : {kTagTurnPlate, kTagTurnLabel, kTagTarget}) getChildByTag(tag)->setVisible(playing);
    if (playing) {
        const int stage = PrivateUserDefault::getCurrentStage();
        const int best = StageData::readBest(getStage(stage), stage).value_or(0);
        static_cast<engine::Label*>(getChildByTag(kTagTarget))->setString(targetText(best + 2));
    }
    const int lives = PrivateUserDefault::getLife();
    getLifeLabel()->setString(std::to_string(lives));
    if (playing) {
        for (auto* heart : _fullHearts) heart->setOpacity(0);
        for (auto* heart : _emptyHearts) heart->setVisible(false);
        setClockVisible(false);
    } else if (lives <= kMaxLives - 1) {
        for (int i = 0; i < kMaxLives; ++i) {
            _emptyHearts[i]->setVisible(true);
            _emptyHearts[i]->setPositionY(windowSize().height - 0.75f * _emptyHearts[i]->getContentSize().height);
            _fullHearts[i]->setPositionY(_emptyHearts[i]->getPositionY());
            if (i + 1 <= lives) _fullHearts[i]->setOpacity(255);
        }
        setClockVisible(true);
    } else {
        for (auto* heart : _fullHearts) heart->setOpacity(255);
        for (auto* heart : _emptyHearts) heart->setVisible(true);
        placeHearts(_headerMiddleY);
    }
}

void GameScene::setClockVisible(bool visible) {
    getChildByTag(kTagClockCaption)->setVisible(visible);
    getChildByTag(kTagClock)->setVisible(visible);
}

void GameScene::placeHearts(float y) {
    for (int i = 0; i < kMaxLives; ++i) {
        _fullHearts[i]->setPositionY(y);
        _emptyHearts[i]->setPositionY(y);
    }
}

engine::ValueMap GameScene::getStage(int stage) {
    // The dialogs, the board and the header all ask for the stage being played: read it once.
    if (stage != _readStage) {
        _readStageData = readStage(stage);
        _readStage = stage;
    }
    return _readStageData;
}

engine::ValueMap GameScene::readStage(int stage) {
    const std::string file = engine::stringFormat("%d.plist", stage);
    const std::string key = engine::stringFormat("stage_%d", stage);
    const engine::ValueMap root = engine::FileUtils::getInstance()->getValueMapFromFile(file);
    const auto entry = root.find(key);
    if (entry == root.end()) {
        engine::log("Stage file %s has no key \"%s\"", file.c_str(), key.c_str());
        return {};
    }
    return entry->second.asValueMap();
}

// Turns

void GameScene::addTurn(int n) {
    _turn += n;
    getTurnLabel()->setString(std::to_string(_turn));
}

void GameScene::updateTurn(int n) {
    if (_turn >= n) return;
    _turn = n;
    getTurnLabel()->setString(std::to_string(_turn));
}

// Lives and the life clock

void GameScene::updateTime(float /*dt*/) {
    if (PrivateUserDefault::getLife() >= kMaxLives) return;
    int secondsLeft = 0;
    int64_t sincePeriodStart = 0;  // only once the period is over
    const int start = PrivateUserDefault::getLifeTime();
    if (start != 0) {
        const int64_t elapsed = LifeClock::secondsSince(start, engine::Clock::now());
        if (elapsed < kSecondsPerLife) {
            secondsLeft = static_cast<int>(kSecondsPerLife - elapsed);
        } else {
            sincePeriodStart = elapsed;
        }
    }
    showTime(secondsLeft);
    if (secondsLeft > 0) return;

    int lives = PrivateUserDefault::getLife();
    if (sincePeriodStart > 0) {
        lives = static_cast<int>(std::min<int64_t>(kMaxLives, lives + sincePeriodStart / kSecondsPerLife));
    } else {
        lives += 1;
    }
    if (lives <= kMaxLives - 1) {
        // The new period began when the last whole period ended: time spent closed is kept.
        const int rest = static_cast<int>(sincePeriodStart % kSecondsPerLife);
        PrivateUserDefault::setLifeTime(LifeClock::stamp(engine::Clock::now() - rest));
        engine::logDebug(" rest of time: %d", rest);
        if (_gameMode == kGameModeSelection) {
            for (int i = 0; i < kMaxLives; ++i) {
                if (i <= lives - 1 && _fullHearts[i]->getOpacity() == 0) runHeartGain(_fullHearts[i]);
            }
        }
    } else {
        setClockVisible(false);
        if (_gameMode == kGameModeSelection) {
            for (auto* heart : _fullHearts) runHeartGain(heart);
            placeHearts(_headerMiddleY);
        }
    }
    setLifeCount(lives);
}

void GameScene::showFullHeartAfterIAP() {
    setClockVisible(false);
    for (auto* heart : _fullHearts) runHeartGain(heart);
    placeHearts(_headerMiddleY);
    getLifeLabel()->setString(std::to_string(kMaxLives));
}

void GameScene::spendLife() {
    const int lives = std::min(PrivateUserDefault::getLife(), kMaxLives);
    if (lives == kMaxLives) PrivateUserDefault::setLifeTime(LifeClock::stamp(engine::Clock::now()));
    PrivateUserDefault::setLife(std::max(0, lives - 1));
}

void GameScene::setLifeCount(int lives) {
    PrivateUserDefault::setLife(lives);
    getLifeLabel()->setString(std::to_string(lives));
}

void GameScene::showTime(int secondsLeft) { getCountTimingLabel()->setString(clockText(secondsLeft)); }

void GameScene::runHeartGain(engine::Sprite* heart) {
    heart->runAction(engine::FadeIn::create(0.35f));
    heart->runAction(engine::Sequence::create(engine::ScaleTo::create(0.25f, 1.35f), engine::ScaleTo::create(0.1f, 1.0f)));
}

// Accessors

namespace {
template <class T>
T* childOfType(const engine::Node* parent, int tag) {
    return dynamic_cast<T*>(parent->getChildByTag(tag));
}
}  // namespace

SelectionLayer* GameScene::getSelectionLayer() const { return childOfType<SelectionLayer>(this, kTagSelection); }
GameLayer* GameScene::getGameLayer() const { return childOfType<GameLayer>(this, kTagGame); }
TargetLayer* GameScene::getTargetLayer() const { return childOfType<TargetLayer>(this, kTagTargetDialog); }
SettingLayer* GameScene::getSettingLayer() const { return childOfType<SettingLayer>(this, kTagSetting); }
ClearLayer* GameScene::getClearLayer() const { return childOfType<ClearLayer>(this, kTagClear); }
TutorialLayer* GameScene::getTutorialLayer() const { return childOfType<TutorialLayer>(this, kTagTutorial); }
IAPLayer* GameScene::getIAPLayer() const { return childOfType<IAPLayer>(this, kTagIAP); }
NotificationLayer* GameScene::getNotifyLayer() const { return childOfType<NotificationLayer>(this, kTagNotify); }
engine::Label* GameScene::getLifeLabel() const { return childOfType<engine::Label>(this, kTagLifeLabel); }
engine::Label* GameScene::getCountTimingLabel() const { return childOfType<engine::Label>(this, kTagClock); }
engine::Label* GameScene::getTurnLabel() const { return childOfType<engine::Label>(this, kTagTurnLabel); }
