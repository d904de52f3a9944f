/*
 * Checks the running game against rules by comparing its scene and save store with what was seen
 * at the previous look. observe() follows changes from one action to the next and hands a board
 * that is playing a best line to observeBestLine(), which shares the same remembered values.
 * checkSettled() looks at a single moment and ends in checkWayOn(), which asks whether the player
 * can still do something. The remembered values are only right when observe() is called often,
 * because two changes between calls look like one. An empty string means that no rule was broken.
 */
#include "tests/game/support/PlayWatch.h"

#include <string>

#include "engine/plugin/AdsAdColony.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/board/GameLayer.h"
#include "game/dialogs/ClearLayer.h"
#include "game/dialogs/DailyResultLayer.h"
#include "game/save/PrivateUserDefault.h"
#include "game/scene/GameScene.h"
#include "tests/game/support/GameHarness.h"

namespace {
constexpr int kDialogTags[] = {GameScene::kTagTargetDialog, GameScene::kTagSetting,     GameScene::kTagClear,
                               GameScene::kTagDaily,        GameScene::kTagDailyResult, GameScene::kTagTutorial,
                               GameScene::kTagIAP,          GameScene::kTagNotify};

// Counts the dialog tags present below the hub; one that is present but still sliding counts as
// open.
int openDialogs(const GameScene* hub) {
    int open = 0;
    for (int tag : kDialogTags) open += hub->getChildByTag(tag) ? 1 : 0;
    return open;
}

// Also false for a null node or one that is not a menu, so callers can pass a child lookup
// straight in.
bool menuEnabled(const engine::Node* node) {
    auto* menu = dynamic_cast<const engine::Menu*>(node);
    return menu && menu->isEnabled();
}

bool anyColourButtonEnabled(const GameLayer* board) {
    const engine::Node* menu = board->getChildByTag(GameLayer::kTagButtonMenu);
    if (!menu) return false;
    for (const engine::Node* child : menu->getChildren()) {
        auto* button = dynamic_cast<const engine::MenuItem*>(child);
        if (button && button->isEnabled()) return true;
    }
    return false;
}

// Full hearts on show, also one that is fading in.
int shownHearts(const GameScene* hub) {
    int shown = 0;
    for (const engine::Node* child : hub->getChildren()) {
        auto* heart = dynamic_cast<const engine::Sprite*>(child);
        if (heart && child->getTag() == GameScene::kTagHeart && heart->getSpriteFrameName() == "select_life_on.png" &&
            heart->getOpacity() > 0) {
            ++shown;
        }
    }
    return shown;
}

// Joined in pairs for messages: said("dim", 40) + said(" with dialogs", 0) reads "dim 40 with
// dialogs 0".
std::string said(const std::string& what, int value) { return what + " " + std::to_string(value); }
}  // namespace

PlayWatch::PlayWatch(GameHarness& game)
    : _game(game), _lastLives(PrivateUserDefault::getLife()), _lastBest(PrivateUserDefault::getBestStage()) {}

std::string PlayWatch::observe() {
    GameScene* hub = _game.hub();
    const GameLayer* board = hub->getGameLayer();
    // Comes before the counting of plays, so a board showing a best line is not taken for a play.
    if (board && board->isPlayingLine()) return observeBestLine(board);
    // A new play: a board where there was none, or the same place with the turns back at 0 (retry).
    if (board && (board != _lastBoard || hub->getTurn() < _lastTurn)) {
        ++_plays;
        _playCleared = false;
        _playSpent = 0;
    }
    // The pointer is only compared, never followed, so it may outlive its board. With no board it
    // becomes null, and the next board then counts as a new play.
    _lastBoard = board;
    _lastTurn = hub->getTurn();

    const int best = PrivateUserDefault::getBestStage();
    if (best < _lastBest) return said("the best stage went down to", best) + said(" from", _lastBest);
    const ClearLayer* result = hub->getClearLayer();
    // Either sign is enough: replaying an old stage may leave the best stage where it was, while
    // its result still shows stars.
    const bool cleared = best > _lastBest || (result && result->getStarCount() > 0);
    _lastBest = best;
    // The flag counts a clear once, though the result dialog may stay open for many calls.
    if (cleared && !_playCleared) {
        _playCleared = true;
        ++_clears;
    }

    const int lives = PrivateUserDefault::getLife();
    if (lives < _lastLives) {
        // A drop from 5 to 4 adds 1 to this play and to the total. A rise only moves the baseline
        // below, so lives won back do not cancel one that was spent.
        _playSpent += _lastLives - lives;
        _livesSpent += _lastLives - lives;
    }
    _lastLives = lives;
    if (lives < 0 || lives > GameScene::kMaxLives) return said("stored lives", lives);
    if (_playCleared && _playSpent > 0) return "a play cleared its stage and spent a life";
    if (_playSpent > 1) return said("one play spent lives:", _playSpent);
    return "";
}

std::string PlayWatch::observeBestLine(const GameLayer* board) {
    const GameScene* hub = _game.hub();
    const int stage = PrivateUserDefault::getCurrentStage();
    // The record is read once when the board first appears, as the value the later calls compare
    // with.
    if (board != _lastBoard) {
        ++_bestLines;
        _lineStars = PrivateUserDefault::getStar(stage);
        _lineTurns = PrivateUserDefault::getBestTurns(stage);
    }
    _lastBoard = board;
    // With the turns at 0 and the board remembered, observe() does not count a play if this same
    // board goes on after its line has stopped.
    _lastTurn = 0;
    if (hub->getTurn() != 0) return said("a best line counted turns:", hub->getTurn());
    if (hub->getClearLayer()) return "a best line was judged";
    if (PrivateUserDefault::getLife() < _lastLives)
        return said("a best line spent lives:", _lastLives - PrivateUserDefault::getLife());
    _lastLives = PrivateUserDefault::getLife();
    // A change in either direction breaks the rule, unlike in observe(), where the best stage may
    // rise.
    if (PrivateUserDefault::getBestStage() != _lastBest)
        return said("a best line moved the best stage to", PrivateUserDefault::getBestStage());
    if (PrivateUserDefault::getStar(stage) != _lineStars || PrivateUserDefault::getBestTurns(stage) != _lineTurns) {
        return said("a best line changed the record of stage", stage);
    }
    return "";
}

std::string PlayWatch::checkSettled() const {
    const GameScene* hub = _game.hub();
    const int dialogs = openDialogs(hub);
    if (dialogs > 1) return said("dialogs open at once:", dialogs);
    const int dim = hub->getChildByTag(GameScene::kTagDimmer)->getOpacity();
    // Full dimming, 130, must go with exactly one open dialog. One dialog at dim 90 fails here; no
    // dialog at dim 40 passes here and is caught by the next line.
    if ((dialogs == 1) != (dim == 130)) return said("dim", dim) + said(" with dialogs", dialogs);
    if (dialogs == 0 && dim != 0) return said("dim left at", dim);
    const int cover = hub->getChildByTag(GameScene::kTagCover)->getOpacity();
    if (cover != 0) return said("cover left at", cover);

    const int lives = PrivateUserDefault::getLife();
    if (lives < 0 || lives > GameScene::kMaxLives) return said("stored lives", lives);
    // During a stage the turn plate covers the life counter and no heart shows.
    if (hub->getGameMode() == kGameModePlaying) {
        return shownHearts(hub) == 0 ? checkWayOn() : said("hearts shown during a stage:", shownHearts(hub));
    }
    // Compares the text on show with the store, so a label that was not refreshed is found even
    // when the stored number is right.
    if (hub->getLifeLabel()->getString() != std::to_string(lives)) {
        return "life counter shows " + hub->getLifeLabel()->getString() + said(" with stored lives", lives);
    }
    if (shownHearts(hub) != lives)
        return said("map hearts shown:", shownHearts(hub)) + said(" with stored lives", lives);
    return checkWayOn();
}

// Goes from what lies on top down to the board and the map, and the first layer found decides. A
// video or dialog therefore hides the state of the controls below it.
std::string PlayWatch::checkWayOn() const {
    GameScene* hub = _game.hub();
    if (engine::Director::getInstance()->getRunningScene()->getChildByTag(engine::AdsAdColony::kVideoTag)) return "";
    // For these dialogs being open is enough; their buttons are not examined.
    if (hub->getTargetLayer() || hub->getSettingLayer() || hub->getNotifyLayer() || hub->getTutorialLayer()) return "";
    if (hub->getDailyLayer()) return "";  // its play button and a tap outside it
    if (hub->getIAPLayer()) return "";    // its countdown runs and its heart starts a video
    if (const DailyResultLayer* result = hub->getDailyResultLayer()) {
        return menuEnabled(result->getChildByTag(DailyResultLayer::kTagMenu)) ? ""
                                                                              : "daily result with no usable button";
    }
    if (const ClearLayer* result = hub->getClearLayer()) {
        return menuEnabled(result->getChildByTag(ClearLayer::kTagMenu)) ? "" : "result dialog with no usable button";
    }
    const bool header = menuEnabled(hub->getChildByTag(GameScene::kTagHeaderMenu));
    if (const GameLayer* board = hub->getGameLayer()) {
        // A best line ends by itself, and a touch anywhere stops it.
        if (board->isPlayingLine())
            return board->getChildByTag(GameLayer::kTagLineInput) ? "" : "a best line nothing stops";
        if (header) return "";
        // An enabled button is not enough, since the touch gate can still refuse the colour
        // buttons.
        if (anyColourButtonEnabled(board) && hub->mayTouch(TouchGate::Control::ColourButton)) return "";
        return "stuck on a board: no colour button and no settings button";
    }
    if (!header) return "stuck on the map: the settings button is off";
    // Pins have to answer only while there is a life to play with; without one, the visible
    // countdown is the way on.
    if (PrivateUserDefault::getLife() > 0 && !hub->mayTouch(TouchGate::Control::Pin))
        return "stuck on the map: pins refuse";
    if (PrivateUserDefault::getLife() <= 0 && !hub->getCountTimingLabel()->isVisible())
        return "no life and no countdown";
    return "";
}
