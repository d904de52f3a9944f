#pragma once
#include <string>

class GameHarness;
class GameLayer;

// Watches a running game for what a player must never meet: no way on, two dialogs at once, a
// dim without a dialog or a dialog without the dim, a cover left over, lives outside 0..5, the
// best stage going down, a play that both cleared its stage and spent a life (or spent two),
// and a best line that counted a turn, was judged, spent a life or changed the stage's record.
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
    // Boards that played a stage's best line.
    int bestLines() const { return _bestLines; }

private:
    std::string checkWayOn() const;
    // What a best line may not do while it plays; "" when it kept to that.
    std::string observeBestLine(const GameLayer* board);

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
    int _bestLines = 0;
    // The record of the stage whose best line plays, as it was when the line began.
    int _lineStars = 0;
    int _lineTurns = 0;
};
