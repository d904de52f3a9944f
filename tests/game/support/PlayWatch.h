#pragma once
#include <string>

class GameHarness;
class GameLayer;

// Watches a running game for what a player must never meet: no way on, two dialogs at once, a
// dim without a dialog or a dialog without the dim, a cover left over, lives outside 0..5, the
// best stage going down, and a play that both cleared its stage and spent a life (or spent two).
class PlayWatch {
public:
    explicit PlayWatch(GameHarness& game);

    // Call after every action and every short wait: follows the plays, their clears and the
    // lives they spent. Returns what went wrong, or "".
    std::string observe();
    // Call once the game has settled (no slide, fade or switch under way). Returns what is
    // wrong with the state, or "".
    std::string checkSettled() const;

    int plays() const { return _plays; }
    int clears() const { return _clears; }
    int livesSpent() const { return _livesSpent; }

private:
    std::string checkWayOn() const;

    GameHarness& _game;
    int _lastLives;
    int _lastBest;
    const GameLayer* _lastBoard = nullptr;
    int _lastTurn = 0;
    int _plays = 0;
    int _clears = 0;
    int _livesSpent = 0;
    bool _playCleared = false;
    int _playSpent = 0;
};
