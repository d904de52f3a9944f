#pragma once
#include <optional>
#include <vector>

#include "engine/scene/Layer.h"
#include "game/rules/Play.h"

namespace engine {
class MenuItem;
}

class BlockSprite;
class BoardLayout;

// The board of the current stage: N x N blocks under the header, the start star, the five
// colour buttons and, on the first stage, the guide that leads the player's first five moves.
class GameLayer : public engine::Layer {
public:
    // Tags (= z-orders) of the board's children.
    enum Tag {
        kTagBackground = 1,
        kTagBlock = 2,
        kTagStar = 3,
        kTagButtonMenu = 4,
        kTagFirstButton = 5,  // red; orange 6, green 7, blue 8, purple 9 inside the menu
        kTagArrow = 10,
        kTagTapSign = 11,
        kTagLineCaption = 12,  // while it plays a best line: the caption and the touch catcher
        kTagLineInput = 13,
    };

    // The board of the current stage, or nullptr when its stage file cannot be used.
    static GameLayer* create();
    // The same board playing the line (colour codes in tap order) by itself, tap by tap: it
    // counts no turn, judges nothing, and a touch anywhere asks the hub to stop it.
    static GameLayer* createPlayingLine(const std::vector<int>& line);
    // The board of the play's stage as the play left it (a play resumed at launch): its
    // colours, region, turns and guide step, with no animation.
    static GameLayer* createResumed(const Play& play);
    bool init() override;
    void initInterfaces();
    bool initContent(int stage);

    void redTapped();
    void orangeTapped();
    void greenTapped();
    void blueTapped();
    void purpleTapped();
    void updateTurn();
    bool isClear() const;
    // The button of the colour (1 red .. 5 purple); null when there is none.
    engine::MenuItem* getColourButton(int colour) const;
    // which 0: every button gets enable; 1..5: that button gets enable, the others its negation.
    void setControlButtonEnable(bool enable, int which);
    void closeGameLayer();
    // Plays no further tap of the line.
    void stopLine();
    bool isPlayingLine() const { return !_line.empty(); }

    // The first stage's guide: shows its next move 0.5 s after the help overlay has closed.
    void showArrow1();
    void hideArrow();

    int getBoardSize() const { return _boardSize; }
    // The first stage, whose moves the guide leads.
    bool isGuided() const { return _isTutorial; }
    const std::vector<BlockSprite*>& getBlocks() const { return _blocks; }
    // What the board shows: its colours, region, taps, turns and guide step.
    const Play& getPlay() const { return *_play; }

private:
    static BoardLayout layout();
    void addColourButtons();
    void addGuideSprites();
    void colourTapped(int colour);
    // The tap's passes, and the growth animation of the blocks that joined.
    void spread(int colour);
    void playLine();
    void showLineTap(size_t index);
    void takeGuideStep();
    void showGuideStep(int button, float moveByUnits);
    float mergedBlockScale() const;
    // Runs the joined look onto the blocks that joined in a tap, in the order of their passes.
    void showGrowth(const std::vector<int>& joinPasses);
    void showGrowthStep();
    void settleGrowth();

    int _boardSize = 0;
    float _blockScale = 1;
    float _blockWidth = 0;
    float _boardScale = 1;  // the one scale of blocks, buttons and guide
    float _mergeGrowth = 0;
    std::vector<BlockSprite*> _blocks;
    // The growth under way: each block's pass (-1: none), and the next step to show.
    std::vector<int> _growthPasses;
    int _growthStep = 0;
    int _stage = 0;
    bool _isTutorial = false;
    float _buttonUnit = 0;
    int _previousColour = -1;
    int _currentColour = 0;
    bool _isClearScheduled = false;
    std::vector<int> _line;  // the best line this board plays; empty on a board the player plays
    std::optional<Play> _play;
};
