#pragma once
#include <string>
#include <vector>

class GameScene;

// The page's status line (#note, role status), which screen readers read out: after each frame
// it says briefly what changed for a sighted player, in the game's language: the screen shown
// (the map, a stage's board, a dialog and its main button), each turn ("Turn 3 of 7"), the
// result with its stars, a life lost or back. The host's notes go there too (WebHost).
class StatusLine {
public:
    // Puts a text in the status line.
    static void announce(const std::string& text);

    // Compares the game with what the status line last said, and says what changed.
    void update();

private:
    std::string describeScreen(GameScene& hub) const;
    std::string describeDialog(GameScene& hub, int tag) const;
    void noteTurn(GameScene& hub, std::vector<std::string>& news);
    void noteLives(std::vector<std::string>& news);

    std::string _screen;
    int _turn = 0;
    int _lives = -1;
};
