/*
 * Coordinates the map, the board and the dialogs through three shared pieces: the touch gate, the
 * queue of waiting dialog requests and the covered switch. A dialog request either waits in the
 * queue or goes through openDialog; when the dialog is later removed, removeChild tells the gate
 * and the next request runs. To open a board, the caller first sets what it should play
 * (_resumedPlay, _daily or _bestLine) and then starts the switch, whose step showGameLayer reads
 * those fields. closeGameLayer clears the state of the play again, so the order of set, switch and
 * close has to be kept.
 */
#include "game/scene/GameScene.h"

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeTo.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Types.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Log.h"
#include "engine/runtime/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"
#include "game/board/GameLayer.h"
#include "game/board/StageData.h"
#include "game/common/CommonFunction.h"
#include "game/common/DialogMotion.h"
#include "game/dialogs/ClearLayer.h"
#include "game/dialogs/DailyResultLayer.h"
#include "game/dialogs/IAPLayer.h"
#include "game/menus/DailyLayer.h"
#include "game/menus/SelectionLayer.h"
#include "game/menus/SettingLayer.h"
#include "game/menus/TargetLayer.h"
#include "game/native/NativeInterface.h"
#include "game/rules/DailyPuzzle.h"
#include "game/rules/StageRules.h"
#include "game/save/PrivateUserDefault.h"
#include "game/save/Progress.h"
#include "game/scene/NotificationLayer.h"
#include "game/scene/TutorialLayer.h"

namespace {
GameScene* s_sharedGameScene = nullptr;

constexpr uint8_t kDimmedOpacity = 130;
constexpr int kTutorialStage = 1;

engine::Size windowSize() { return engine::Director::getInstance()->getWinSize(); }

// The cast gives null both for a tag without a child and for a child of another type, so the
// getters built on this can be tested for "not there" with one check.
template <class T>
T* childOfType(const engine::Node* parent, int tag) {
    return dynamic_cast<T*>(parent->getChildByTag(tag));
}

// A plain function for each dialog type, so that the table below can hold its address; null when
// the node is of another type.
template <class T>
engine::MenuItem* mainButtonOf(engine::Node* dialog) {
    auto* owner = dynamic_cast<T*>(dialog);
    return owner ? owner->getMainButton() : nullptr;
}

template <class T>
void dismiss(engine::Node* dialog) {
    if (auto* owner = dynamic_cast<T*>(dialog)) owner->dismiss();
}

// The hub's dialogs, front-most first. A dialog without a dismiss step keeps taps outside it;
// one without a main-button function has no buttons at all.
struct DialogKind {
    int tag;
    void (*dismiss)(engine::Node* dialog);
    engine::MenuItem* (*mainButton)(engine::Node* dialog);
};

// The rows run down the z-orders, from 204 to 15, and getOpenDialog takes the first tag that has a
// child. A new dialog needs a row here: without one, removeChild would not take it for a dialog,
// the gate would not be told it has gone, and waiting requests would not run.
constexpr DialogKind kDialogs[] = {
    {GameScene::kTagNotify, dismiss<NotificationLayer>, mainButtonOf<NotificationLayer>},
    {GameScene::kTagIAP, nullptr, mainButtonOf<IAPLayer>},
    {GameScene::kTagTutorial, dismiss<TutorialLayer>, nullptr},
    {GameScene::kTagDailyResult, nullptr, mainButtonOf<DailyResultLayer>},
    {GameScene::kTagDaily, dismiss<DailyLayer>, mainButtonOf<DailyLayer>},
    {GameScene::kTagClear, nullptr, mainButtonOf<ClearLayer>},
    {GameScene::kTagSetting, dismiss<SettingLayer>, mainButtonOf<SettingLayer>},
    {GameScene::kTagTargetDialog, dismiss<TargetLayer>, mainButtonOf<TargetLayer>},
};

const DialogKind* kindOf(int tag) {
    for (const DialogKind& kind : kDialogs) {
        if (kind.tag == tag) return &kind;
    }
    return nullptr;
}
}  // namespace

engine::Scene* GameScene::sceneWithGameMode(_GameMode mode) { return sceneWithGameMode(mode, false); }

engine::Scene* GameScene::sceneWithGameMode(_GameMode mode, bool flag) {
    engine::Scene* scene = engine::Scene::create();
    GameScene* hub = createWithGameMode(mode, flag);
    // When no hub could be made, the caller still gets a scene, without children.
    if (hub) scene->addChild(hub, 0, 1);
    return scene;
}

GameScene* GameScene::createWithGameMode(_GameMode mode, bool flag) {
    return engine::createAutoreleased<GameScene>(mode, flag);
}

GameScene* GameScene::sharedGameScene() { return s_sharedGameScene; }

bool GameScene::init(_GameMode mode, bool /*flag*/) {
    if (!engine::Layer::init()) return false;
    _gameMode = mode;
    _isReplyOldLvl = false;
    // Set before the header, the map and the dialogs are built, so code that runs during their
    // creation already gets this hub from sharedGameScene.
    s_sharedGameScene = this;
    initVariables();
    initInterfaces(mode);
    if (SelectionLayer* map = SelectionLayer::create()) addChild(map, kTagSelection, kTagSelection);
    makeDailyAhead();
    // A play to resume comes first: with 0 lives and a stored play the board opens, and the dialog
    // for an empty supply is not asked for.
    if (!resumeStoredPlay() && PrivateUserDefault::getLife() < 1) showingIAPLayer();
    return true;
}

void GameScene::initVariables() {
    _judgement.reset();
    _resumedPlay.reset();
}

// A play in progress when the game was last left (killed, reloaded) opens again through the
// covered switch, as the Play button opens a board: no life spent, no turn added.
bool GameScene::resumeStoredPlay() {
    _resumedPlay = Progress::storedPlay([this](int stage) { return boardOf(stage); });
    if (!_resumedPlay) return false;
    // A stage number that stands for a date is a day's puzzle. _daily has to be set before the
    // switch starts, because opening the board reads it for the target and the tutorial check; for
    // a map stage it is left empty and the stage becomes the current one.
    _daily = DailyPuzzle::dateOfStage(_resumedPlay->stage());
    if (!_daily) Progress::chooseStage(_resumedPlay->stage());
    showBackOfGameLayer(true, false);
    return true;
}

std::optional<Play::Board> GameScene::boardOf(int stage) {
    if (const auto day = DailyPuzzle::dateOfStage(stage)) return _dailyBoards.boardOf(*day);
    const auto data = StageData::fromDictionary(getStage(stage), stage);
    // A stage whose dictionary gives no usable data has no board, which the caller sees as an
    // empty result.
    if (!data) return std::nullopt;
    return data->board(stage);
}

void GameScene::initInterfaces(_GameMode /*mode*/) {
    addDimmer();
    // During a best line's switch a tap anywhere stops it, once the target dialog has gone.
    _coverSwitch.addTo(this, kTagCover, [this] {
        if (!_gate.hasDialog()) stopBestLine();
    });
    _header.build(this, PrivateUserDefault::getLife(),
                  LifeRules::secondsLeft(PrivateUserDefault::getLifeTime(), engine::Clock::now()),
                  [this] { settingTapped(); });
    schedule([this](float dt) { updateTime(dt); }, 1.0f, "updateTime");
}

void GameScene::addDimmer() {
    const engine::Size window = windowSize();
    auto* dimmer = engine::LayerColor::create(engine::Color4B(0, 0, 0, kDimmedOpacity), window.width, window.height);
    dimmer->setPosition(0, 0);
    dimmer->setOpacity(0);
    addChild(dimmer, kTagDimmer, kTagDimmer);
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
    // Under these three dialogs the board's own control buttons are switched off as well; the
    // settings popup does the same for itself in settingTapped.
    if (tag == kTagClear || tag == kTagDailyResult || tag == kTagNotify) {
        if (GameLayer* board = getGameLayer()) board->setControlButtonEnable(false, 0);
    }
    const float height = windowSize().height;
    // The dialog starts one window height away, runs past its place to -40, swings back to 5 and
    // rests at -1. That takes 0.15 + 0.2025 + 0.15 = 0.5025 seconds.
    dialog->setPosition(0, height);
    dialog->runAction(engine::Sequence::create(engine::MoveTo::create(0.15f, {0, -40}),
                                               engine::MoveTo::create(0.15f * 1.35f, {0, 5}),
                                               engine::MoveTo::create(0.15f, {0, -1})));
    addChild(dialog, tag, tag);
}

bool GameScene::closeDialog(engine::Node* dialog, std::function<void()> closed) {
    // A second close of a dialog that is already sliding out ends here, so the sound, the slide
    // and the closed callback happen once.
    if (!_gate.isOpen(dialog->getTag())) return false;
    CommonFunction::myEffectPlayWithFile("main_se_btn.mp3");
    // The gate must hear of this dialog before allDialogsClosing is asked below, or this one would
    // still count as open and the dim would stay.
    _gate.dialogClosing(dialog->getTag());
    // The dim clears as the last dialog starts to slide out; a dialog waiting to follow keeps it.
    if (_waitingDialogs.empty() && _gate.allDialogsClosing()) fadeDimmer(false);
    // closed runs before the removal, so it may still use the dialog. A dialog it asks for waits
    // in the queue while the gate counts this one, and opens once this one is removed.
    DialogMotion::slideOut(dialog, [dialog, closed = std::move(closed)] {
        if (closed) closed();
        DialogMotion::remove(dialog);
    });
    return true;
}

void GameScene::showTargetLayer(int stage) {
    // The show functions share this order: do nothing if the dialog is already there, wait if
    // another one is, and only then create it. A target dialog that is up therefore stays as it
    // is, even when another stage is asked for.
    if (getTargetLayer()) return;
    if (waitForOtherDialog([this, stage] { showTargetLayer(stage); })) return;
    if (TargetLayer* dialog = TargetLayer::create(stage)) openDialog(dialog, kTagTargetDialog);
}

void GameScene::showClearLayer() {
    if (_daily) {
        showDailyResultLayer();
        return;
    }
    if (getClearLayer()) return;
    if (waitForOtherDialog([this] { showClearLayer(); })) return;
    // Reached only after any waiting, so the stage stays judged, and closed to play, for as long
    // as another dialog is in front.
    _gate.judgementOver();
    if (ClearLayer* dialog = ClearLayer::create(true)) openDialog(dialog, kTagClear);
}

// The day's puzzle

// Today's puzzle is made a candidate a frame, at launch and when the day changes, so that its
// dialog and board open without a long pause (the page has no thread to make it on).
void GameScene::makeDailyAhead() {
    // updateTime calls this every second, so a false from makeAhead is the usual way out and
    // leaves the schedule alone.
    if (!_dailyBoards.makeAhead(today())) return;
    schedule(
        [this](float) {
            // The schedule ends itself by its key as soon as stepAhead reports that no step is
            // left.
            if (!_dailyBoards.stepAhead()) unschedule("makeDaily");
        },
        0, "makeDaily");
}

CalendarDate GameScene::today() const {
    // The clock is read once and the offset is taken for that same moment, so the date stays
    // consistent around midnight or a change of the offset.
    const int64_t now = engine::Clock::now();
    return CalendarDate::ofTime(now, engine::Clock::utcOffset(now));
}

void GameScene::showDailyLayer() {
    if (getDailyLayer()) return;
    if (waitForOtherDialog([this] { showDailyLayer(); })) return;
    if (DailyLayer* dialog = DailyLayer::create(today())) openDialog(dialog, kTagDaily);
}

void GameScene::playDaily(const CalendarDate& day) {
    const std::optional<Play::Board> board = _dailyBoards.boardOf(day);
    std::optional<Play> play = board ? Play::start(*board) : std::nullopt;
    // A day without a board or a play leaves the hub untouched: _daily and _resumedPlay are set
    // together, and only when there is something to open.
    if (!play) return;
    _daily = day;
    // A fresh play of the day takes the same way as a stored one: showGameLayer opens the board
    // with whatever _resumedPlay holds.
    _resumedPlay = std::move(play);
    showBackOfGameLayer(true, false);
}

void GameScene::showDailyResultLayer() {
    // The verdict exists only from stageJudged until closeGameLayer, and only while _daily is set.
    // This check therefore also covers the use of *_daily below, and it drops a queued request
    // whose board has been closed in the meantime.
    if (getDailyResultLayer() || !_dailyVerdict) return;
    if (waitForOtherDialog([this] { showDailyResultLayer(); })) return;
    const GameLayer* board = getGameLayer();
    if (!board) return;
    _gate.judgementOver();
    const Play& play = board->getPlay();
    if (DailyResultLayer* dialog =
            DailyResultLayer::create({*_daily, play.turns(), play.best(), play.taps(), *_dailyVerdict})) {
        openDialog(dialog, kTagDailyResult);
    }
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
    // Announced 0.75 seconds ahead, so that a dialog asked for during the delay waits behind this
    // one.
    _gate.dialogComing();
    refreshHeader();
    runAction(engine::Sequence::create(engine::DelayTime::create(0.75f), engine::CallFunc::create([this] {
                                           // The announcement has to be taken back first;
                                           // otherwise showIAPLayer would find a dialog coming,
                                           // its own, and queue itself behind it.
                                           _gate.dialogArrived();
                                           showIAPLayer();
                                           // If nothing was opened, no removal will follow to call
                                           // dialogGone, so it is called here to let a waiting
                                           // dialog in or give the header back.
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
    // A refused press is silent. A popup that is sliding out no longer counts as open, so a press
    // at that time has to pass the gate like any other.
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
    // Clearing the dim does not by itself free the settings button: during a switch, for example,
    // the gate can still refuse it.
    setButtonTouchEnable(!dim && mayTouch(TouchGate::Control::SettingsButton));
    fadeDimmer(dim);
}

void GameScene::fadeDimmer(bool dim) {
    if (dim == _dimmed) return;
    // Holds where the fade is heading, not the opacity reached, so a call in the middle of a fade
    // compares against its goal.
    _dimmed = dim;
    engine::Node* dimmer = getChildByTag(kTagDimmer);
    // An opposite fade still running would otherwise work on the same opacity as the new one.
    dimmer->stopAllActions();
    dimmer->runAction(engine::FadeTo::create(0.25f, dim ? kDimmedOpacity : 0));
}

void GameScene::setButtonTouchEnable(bool enable) { _header.setButtonTouchEnable(enable); }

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
    // A refused touch does one of three things. With no switch running it counts as a tap outside
    // the dialog; during a switch without a dialog it stops the best line; during a switch with a
    // dialog it does nothing. The result is false in each case, so the tap that closes a dialog
    // does not also work the control under it.
    if (!_gate.isSwitching()) {
        dismissOpenDialog();
    } else if (!_gate.hasDialog()) {
        stopBestLine();
    }
    return false;
}

bool GameScene::mayUseDialog(const engine::Node* dialog) const {
    // The parent is checked as well as the gate, because the gate knows only tags: a dialog not
    // yet added or already removed may carry the tag of one that is open.
    return dialog && dialog->getParent() == this && _gate.mayUseDialog(dialog->getTag());
}

void GameScene::stageJudged() {
    if (GameLayer* board = getGameLayer()) {
        const Play& play = board->getPlay();
        if (_daily) {
            // Both dates are passed because they can differ: the puzzle may be a past day's, or
            // midnight may fall during the play.
            _dailyVerdict = DailyProgress::recordPlay(*_daily, today(), play.turns(), play.best());
        } else {
            _judgement = Progress::recordPlay(play);
        }
    }
    // The gate changes before the header is refreshed, since refreshHeader asks the gate whether
    // the button may be used.
    _gate.stageJudged();
    refreshHeader();
}

GameScene::OpenDialog GameScene::getOpenDialog() const {
    for (const DialogKind& kind : kDialogs) {
        engine::Node* dialog = getChildByTag(kind.tag);
        if (!dialog) continue;
        // A row without a main-button function makes the dialog buttonless; a row whose function
        // returns null has buttons, but none for Enter at this moment.
        return {dialog, kind.dismiss != nullptr, kind.mainButton == nullptr,
                kind.mainButton ? kind.mainButton(dialog) : nullptr};
    }
    return {};
}

// With the dimmer fully faded in this gives 130 / 255, about 0.51; without a dimmer it gives 0.
float GameScene::getDimming() const {
    const engine::Node* dimmer = getChildByTag(kTagDimmer);
    return dimmer ? dimmer->getOpacity() / 255.0f : 0;
}

void GameScene::dismissOpenDialog() {
    const OpenDialog open = getOpenDialog();
    if (!open.dialog) {
        stopBestLine();
        return;
    }
    if (!open.dismissable) return;
    // Neither pointer can be null here: the tag comes from a row of the table, and dismissable is
    // true only when that row has a dismiss step.
    kindOf(open.dialog->getTag())->dismiss(open.dialog);
}

void GameScene::removeChild(engine::Node* child, bool cleanup) {
    // The tag and the parent are read before the base class removes the child, because the removal
    // may destroy it and ends its tie to this parent.
    const int tag = child ? child->getTag() : 0;
    const bool isDialog = child && child->getParent() == this && kindOf(tag);
    engine::Layer::removeChild(child, cleanup);
    if (!isDialog) return;
    _gate.dialogGone(tag);
    dialogGone();
}

// The next waiting dialog opens; with none, the screen is undimmed and the header given back.
void GameScene::dialogGone() {
    if (_gate.hasDialog()) return;
    if (!_waitingDialogs.empty()) {
        // Taken out of the queue before it runs, because the request may itself add to the queue.
        // One request runs per call; the others wait until the dialog it opens has gone.
        const std::function<void()> request = std::move(_waitingDialogs.front());
        _waitingDialogs.erase(_waitingDialogs.begin());
        request();
        return;
    }
    showBackLayer(false);
}

// The covered switch between map and board

void GameScene::showBackOfGameLayer(bool show, bool restart) { runCoveredSwitch(show, restart, nullptr); }

void GameScene::runCoveredSwitch(bool show, bool restart, std::function<void()> afterwards) {
    const std::function<void()> closeBoard = [this] { closeGameLayer(); };
    const std::function<void()> openBoard = [this] { showGameLayer(); };
    std::vector<std::function<void()>> steps;
    // restart wins over show. The board is closed before it is opened, because showGameLayer
    // builds a new board only when it finds none.
    if (restart) {
        steps = {closeBoard, openBoard};
    } else if (show) {
        steps = {openBoard};
    } else {
        steps = {closeBoard};
    }
    // From now until the cover is clear nothing else reacts.
    _gate.switchStarted();
    refreshHeader();
    // A switch that is cut short never gets here, so switchStarted may be called twice before one
    // switchEnded. afterwards runs last, when the gate is open again and a dialog it shows can be
    // used.
    _coverSwitch.run(steps, [this, afterwards] {
        _gate.switchEnded();
        refreshHeader();
        if (afterwards) afterwards();
    });
}

void GameScene::showBestLine(const std::vector<int>& line) {
    if (line.empty() || isShowingBestLine() || getGameLayer()) return;
    // A line that is not empty is what makes showGameLayer build the playing board and
    // closeGameLayer keep the stored play, so it must be in place before the switch starts.
    _bestLine = line;
    _isStoppingBestLine = false;
    _gate.bestLineStarted();
    showBackOfGameLayer(true, false);
}

// Also while the switch to the line's board runs: that switch is cut short, and whether its
// board was built or not, the switch back closes it.
void GameScene::stopBestLine() {
    // The gate reports a best line until closeGameLayer runs behind the cover. The second flag
    // keeps further taps during that fade from starting the switch back again; showBestLine clears
    // it.
    if (!isShowingBestLine() || _isStoppingBestLine) return;
    _isStoppingBestLine = true;
    if (GameLayer* board = getGameLayer()) board->stopLine();
    runCoveredSwitch(false, false, [this] { showTargetLayer(PrivateUserDefault::getCurrentStage()); });
}

void GameScene::showGameLayer() {
    _gameMode = kGameModePlaying;
    updateInterface(true);
    if (!getGameLayer()) {
        // A best line comes before a play to resume, and that before a new play of the current
        // stage.
        GameLayer* board = !_bestLine.empty() ? GameLayer::createPlayingLine(_bestLine)
                           : _resumedPlay     ? GameLayer::createResumed(*_resumedPlay)
                                              : GameLayer::create();
        // Cleared whichever board was made, so that a later opening does not take up the same play
        // again.
        _resumedPlay.reset();
        if (!board) {
            engine::log("Stage %d cannot be opened; back to the stage map", PrivateUserDefault::getCurrentStage());
            // Takes back what was set above for playing: the mode, the header's face and the best
            // line, so the map can be used once the cover is clear.
            _gate.bestLineEnded();
            _bestLine.clear();
            _gameMode = kGameModeSelection;
            updateInterface(false);
            return;
        }
        addChild(board, kTagGame, kTagGame);
        // Has to follow addChild, as getTurn finds the board by its tag.
        showTurns();
    }
    // The board covers the map; hidden, the map's scroll view cannot be dragged underneath it.
    if (SelectionLayer* map = getSelectionLayer()) map->setVisible(false);
    // The current stage can still be 1 while a best line or a day's puzzle is on the board, so the
    // stage number alone does not decide.
    if (PrivateUserDefault::getCurrentStage() == kTutorialStage && _bestLine.empty() && !_daily) {
        showFirstPageTutorial();
    }
}

void GameScene::closeGameLayer() {
    _gate.judgementOver();
    _gate.bestLineEnded();
    _gameMode = kGameModeSelection;
    // Passes 0 directly: the board is still a child here, and showTurns would read its play's
    // turns.
    _header.showTurns(0);
    updateInterface(false);
    // The stage has ended (cleared, failed, given up): no play is left to resume.
    if (GameLayer* board = getGameLayer()) {
        // A best line stores nothing of its own, so closing it must not erase a stored play. The
        // line may therefore be cleared only after this check.
        if (_bestLine.empty()) Progress::forgetPlay();
        board->closeGameLayer();
    }
    _bestLine.clear();
    _judgement.reset();
    _daily.reset();
    _dailyVerdict.reset();
    if (SelectionLayer* map = getSelectionLayer()) map->setVisible(true);
}

// The header

void GameScene::showHeader() { _header.showResultHeader(); }

void GameScene::hideHeader() { _header.hideResultHeader(); }

void GameScene::updateInterface(bool playing) {
    int target = 0;
    // On the map the target stays 0 and no stage data is read. While playing, _daily must already
    // be set, because getPlayedStage chooses the number by it.
    if (playing) {
        target = targetTurns(getPlayedStage());
    }
    _header.showFace(playing, PrivateUserDefault::getLife(), target);
}

engine::ValueMap GameScene::getStage(int stage) { return _stages.get(stage); }

int GameScene::targetTurns(int stage) {
    // A day's puzzle is measured by its par, a map stage by the best in its dictionary; when
    // either is missing, 0 goes into the rule in its place.
    if (const auto day = DailyPuzzle::dateOfStage(stage)) return StageRules::targetTurns(getDailyPar(*day).value_or(0));
    return StageRules::targetTurns(StageData::readBest(getStage(stage), stage).value_or(0));
}

int GameScene::getPlayedStage() const { return _daily ? _daily->number() : PrivateUserDefault::getCurrentStage(); }

// Turns

int GameScene::getTurn() const {
    const GameLayer* board = getGameLayer();
    return board && !board->isPlayingLine() ? board->getPlay().turns() : 0;
}

void GameScene::showTurns() { _header.showTurns(getTurn()); }

// Lives

void GameScene::updateTime(float /*dt*/) {
    // The date is taken anew at each tick, so a map left open over midnight moves on to the new
    // day, and the next line starts on that day's puzzle.
    if (SelectionLayer* map = getSelectionLayer()) map->showDailyDate(today());
    makeDailyAhead();
    if (const auto regrowth = Progress::regrowLives()) _header.showRegrowth(*regrowth, _gameMode == kGameModeSelection);
}

void GameScene::showFullHeartAfterIAP() { _header.showFullSupply(); }

// Giving up the day's puzzle costs nothing: the play is only forgotten.
void GameScene::spendLife() {
    // Being static, this can be called without a hub; the play is then treated as one of a map
    // stage.
    if (s_sharedGameScene && s_sharedGameScene->isPlayingDaily()) {
        Progress::forgetPlay();
        return;
    }
    Progress::giveUpPlay();
}

// Accessors

SelectionLayer* GameScene::getSelectionLayer() const { return childOfType<SelectionLayer>(this, kTagSelection); }
GameLayer* GameScene::getGameLayer() const { return childOfType<GameLayer>(this, kTagGame); }
TargetLayer* GameScene::getTargetLayer() const { return childOfType<TargetLayer>(this, kTagTargetDialog); }
SettingLayer* GameScene::getSettingLayer() const { return childOfType<SettingLayer>(this, kTagSetting); }
ClearLayer* GameScene::getClearLayer() const { return childOfType<ClearLayer>(this, kTagClear); }
DailyLayer* GameScene::getDailyLayer() const { return childOfType<DailyLayer>(this, kTagDaily); }
DailyResultLayer* GameScene::getDailyResultLayer() const {
    return childOfType<DailyResultLayer>(this, kTagDailyResult);
}
TutorialLayer* GameScene::getTutorialLayer() const { return childOfType<TutorialLayer>(this, kTagTutorial); }
IAPLayer* GameScene::getIAPLayer() const { return childOfType<IAPLayer>(this, kTagIAP); }
NotificationLayer* GameScene::getNotifyLayer() const { return childOfType<NotificationLayer>(this, kTagNotify); }
engine::Label* GameScene::getLifeLabel() const { return _header.getLifeLabel(); }
engine::Label* GameScene::getCountTimingLabel() const { return _header.getCountTimingLabel(); }
engine::Label* GameScene::getTurnLabel() const { return _header.getTurnLabel(); }
