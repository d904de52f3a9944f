#pragma once
#include <functional>
#include <optional>
#include <vector>

#include "engine/base/Value.h"
#include "engine/scene/Layer.h"
#include "game/board/DailyBoards.h"
#include "game/board/StageCache.h"
#include "game/rules/CalendarDate.h"
#include "game/rules/LifeRules.h"
#include "game/rules/Play.h"
#include "game/rules/PlayJudgement.h"
#include "game/save/DailyProgress.h"
#include "game/scene/CoverSwitch.h"
#include "game/scene/GameHeader.h"
#include "game/scene/TouchGate.h"

namespace engine {
class Label;
class MenuItem;
class Scene;
}  // namespace engine

class ClearLayer;
class DailyLayer;
class DailyResultLayer;
class GameLayer;
class IAPLayer;
class NotificationLayer;
class SelectionLayer;
class SettingLayer;
class TargetLayer;
class TutorialLayer;

enum _GameMode {
    kGameModeSelection = 0,  // no board is open; the stage map is in front
    kGameModePlaying = 1,    // a stage's board is open
};

// The hub layer, the one child of the game's one scene. It holds the header, the stage map,
// the board of the stage being played and every dialog, each child under a fixed tag that is
// also its z-order, and coordinates them: which dialog opens and closes when, the covered
// switch between map and board, and who may touch what. Other layers reach each other only
// through it; only it and its header reach its children by tag.
class GameScene : public engine::Layer {
public:
    // Tags (= z-orders) of the hub's children.
    enum Tag {
        kTagSelection = 1,
        kTagGame = 2,
        kTagHeaderFrame = 3,
        kTagLifePlate = 4,
        kTagLifeLabel = 5,
        kTagHeaderMenu = 6,
        kTagHeart = 7,
        kTagClockCaption = 8,
        kTagClock = 9,
        kTagTarget = 10,
        kTagTurnPlate = 11,
        kTagTurnLabel = 12,
        kTagDimmer = 13,
        kTagCover = 14,
        kTagTargetDialog = 15,
        kTagSetting = 16,
        kTagClear = 17,
        kTagResultHeader = 18,
        kTagDaily = 19,
        kTagDailyResult = 20,
        kTagTutorial = 202,
        kTagIAP = 203,
        kTagNotify = 204,
    };
    static constexpr int kMaxLives = LifeRules::kMaxLives;
    static constexpr int kSecondsPerLife = LifeRules::kSecondsPerLife;

    // The open dialog as keys see it (at most one dialog is open at a time).
    struct OpenDialog {
        engine::Node* dialog = nullptr;          // null: none is open
        bool dismissable = false;                // a tap outside it closes it
        bool buttonless = false;                 // it has no buttons (the help overlay)
        engine::MenuItem* mainButton = nullptr;  // the button Enter presses; null: none now
    };

    static engine::Scene* sceneWithGameMode(_GameMode mode);
    static engine::Scene* sceneWithGameMode(_GameMode mode, bool flag);
    static GameScene* createWithGameMode(_GameMode mode, bool flag);
    static GameScene* sharedGameScene();

    bool init(_GameMode mode, bool flag);
    void initVariables();
    void initInterfaces(_GameMode mode);
    void onEnter() override;

    void showTargetLayer(int stage);
    void showGameLayer();
    void closeGameLayer();
    void showBackOfGameLayer(bool show, bool restart);
    // Plays the current stage's best line on a board of its own, behind the covered switch:
    // it costs no life, counts no turn, stores nothing and is never judged.
    void showBestLine(const std::vector<int>& line);
    // Ends the best line (a tap, a key or its end): back to the map with the stage's target
    // dialog open again. Once; nothing while no best line plays.
    void stopBestLine();
    bool isShowingBestLine() const { return _gate.isShowingBestLine(); }
    void showClearLayer();
    // The day's puzzle: the player's local calendar day, its dialog, and playing the puzzle of
    // a day (today's, or a past day's as practice) through the covered switch. It costs no life
    // and spends none, its result has a dialog of its own, and the stages' progress is untouched.
    CalendarDate today() const;
    void showDailyLayer();
    void playDaily(const CalendarDate& day);
    std::optional<int> getDailyPar(const CalendarDate& day) { return _dailyBoards.parOf(day); }
    bool isPlayingDaily() const { return _daily.has_value(); }
    void showNotifyLayer();
    void showFirstPageTutorial();
    void showingIAPLayer();
    void showIAPLayer();
    void settingTapped();
    void showBackLayer(bool dim);
    void setButtonTouchEnable(bool enable);
    void showHeader();
    void hideHeader();
    void updateInterface(bool playing);

    // The stage's dictionary from "%d.plist" (key "stage_%d"); empty when it cannot be read.
    engine::ValueMap getStage(int stage);
    // The turns the stage asks to be cleared in (its best plus the margin).
    int targetTurns(int stage);
    // The stage number of the board open or opening: the current stage, or the day's puzzle's.
    int getPlayedStage() const;

    // The turn counter shows the board's play's turns.
    void showTurns();
    // The life clock's tick: regrows the lives, stores them and draws them.
    void updateTime(float dt);
    void showFullHeartAfterIAP();
    // Spends one life (never below 0) for the play given up, which is no longer in progress at
    // once (a kill during the switch back must not resume it); from a full supply the
    // regeneration clock starts now.
    static void spendLife();

    // Who may act now. Every tap handler asks before it acts.
    bool mayTouch(TouchGate::Control control) const;
    // As mayTouch, but a refused touch on a control behind an open dialog is a tap outside
    // that dialog and runs the dismiss step.
    bool takeTouch(TouchGate::Control control);
    // Whether the dialog's buttons may act: it is open, not sliding out, and no switch runs.
    bool mayUseDialog(const engine::Node* dialog) const;
    // Closes an open dialog, the mirror of opening it: the button sound, the gate told, the
    // slide out; halfway through, closed runs (when given) and the dialog is removed. The
    // screen is undimmed as the last dialog starts to slide out (a dialog waiting to follow
    // keeps it dimmed), and the header given back only when the last dialog has gone. False,
    // and nothing happens, when the dialog is closing already.
    bool closeDialog(engine::Node* dialog, std::function<void()> closed = nullptr);
    // The board's finishing move: from now until the result dialog is up, the stage can be
    // neither played on nor given up.
    void stageJudged();
    // A tap outside the open dialog's buttons: closes the target dialog, the settings popup,
    // the give-up dialog (and gives the board back) or the help overlay once it takes taps;
    // with no dialog, stops the best line that plays.
    void dismissOpenDialog();
    OpenDialog getOpenDialog() const;
    // How far the dimmer darkens the screen now: 0 (not at all) to 1 (black).
    float getDimming() const;

    // Removing a dialog tells the gate it has gone.
    void removeChild(engine::Node* child, bool cleanup = true) override;

    virtual float getMaxViewY() const { return _header.getMaxViewY(); }
    // The turns of the play on the board; 0 with no board or while a best line plays.
    virtual int getTurn() const;
    // What the board's finishing move earned, stored when it was judged; none before.
    const std::optional<PlayJudgement::Verdict>& getJudgement() const { return _judgement; }
    virtual bool getIsReplyOldLvl() const { return _isReplyOldLvl; }
    virtual void setIsReplyOldLvl(bool flag) { _isReplyOldLvl = flag; }

    _GameMode getGameMode() const { return _gameMode; }
    const GameHeader& getHeader() const { return _header; }

    SelectionLayer* getSelectionLayer() const;
    GameLayer* getGameLayer() const;
    TargetLayer* getTargetLayer() const;
    SettingLayer* getSettingLayer() const;
    ClearLayer* getClearLayer() const;
    DailyLayer* getDailyLayer() const;
    DailyResultLayer* getDailyResultLayer() const;
    TutorialLayer* getTutorialLayer() const;
    IAPLayer* getIAPLayer() const;
    NotificationLayer* getNotifyLayer() const;
    engine::Label* getLifeLabel() const;
    engine::Label* getCountTimingLabel() const;
    engine::Label* getTurnLabel() const;

private:
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);
    GameScene() = default;

    void addDimmer();
    void openDialog(engine::Node* dialog, int tag);
    // The covered switch of showBackOfGameLayer; afterwards runs once the cover is clear.
    void runCoveredSwitch(bool show, bool restart, std::function<void()> afterwards);
    // True when another dialog is open or coming: the request then waits until it has gone.
    bool waitForOtherDialog(std::function<void()> request);
    void dialogGone();
    // Fades the dimmer in or out; a fade already heading there runs on.
    void fadeDimmer(bool dim);
    void refreshHeader();
    // Opens the stored play in progress, if one fits its stage; true when it does.
    // The board of a stage of the map or of a day's puzzle, by its stage number.
    std::optional<Play::Board> boardOf(int stage);
    void showDailyResultLayer();
    void makeDailyAhead();
    bool resumeStoredPlay();

    _GameMode _gameMode = kGameModeSelection;
    std::optional<PlayJudgement::Verdict> _judgement;
    std::optional<Play> _resumedPlay;    // the play the next board opens with: a stored one, or a day's puzzle
    std::optional<CalendarDate> _daily;  // the day whose puzzle the open board plays
    std::optional<DailyProgress::Verdict> _dailyVerdict;
    DailyBoards _dailyBoards;
    bool _isReplyOldLvl = false;
    bool _dimmed = false;  // where the dimmer's last fade heads
    GameHeader _header;
    CoverSwitch _coverSwitch;
    StageCache _stages;
    TouchGate _gate;
    std::vector<std::function<void()>> _waitingDialogs;  // opening requests, oldest first
    bool _isStoppingBestLine = false;                    // the switch back from a best line has started
    std::vector<int> _bestLine;                          // the line the board plays while a best line is shown
};
