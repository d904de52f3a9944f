#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/rules/PlayJudgement.h"

// A play of one stage as a value: the board (side, colours, region), the taps made so far and
// what follows from them (turns, the guide's step on the first stage, cleared). Built from the
// values of a stage file, whatever their source; a tap turns it into the next play.
class Play {
public:
    // A stage's board as its file gives it: side, colour codes row by row, par.
    struct Board {
        int stage = 0;
        int size = 0;
        std::vector<int> colours;
        int best = 0;
    };

    // The new play of the board, its starting region marked; nullopt when the board cannot be
    // played (a side outside 1..StageRules::kMaxSize, colours not side x side or outside
    // 0..Colours::kLast, an inert top-left cell, a par outside 1..StageRules::kMaxBest).
    static std::optional<Play> start(const Board& board);

    // Taps the colour (1..Colours::kLast; anything else changes nothing and returns an empty
    // list): the stage's passes for it. Returns, per block, the pass (0-based) in which the
    // block that joined was first painted, the pass count for one that joined behind the scan
    // in the last pass, and -1 for blocks that did not join in this tap.
    std::vector<int> tap(int colour);

    int stage() const { return _board.stage; }
    int size() const { return _board.size; }
    int best() const { return _board.best; }
    int colourAt(int i) const { return _colours[i]; }
    bool inRegion(int i) const { return _region[i]; }
    const std::vector<int>& taps() const { return _taps; }
    int turns() const { return static_cast<int>(_taps.size()); }
    // Passes a tap of the colour runs on this stage.
    int passesForTap(int colour) const;
    bool isCleared() const;

    // The first stage: the guide leads its first moves.
    bool isGuided() const;
    // Guided moves made so far (0 to Tutorial::kGuidedTapCount); 0 off the first stage.
    int guideStep() const;
    // The colour the guide lets the player press next; 0 when it lets none (off the first
    // stage, or every guided move made).
    int guidedColour() const;

    // What judging the finished play needs, with what the save keeps of the stage.
    PlayJudgement::Play judgementInputs(int storedStars, int storedBestStage, int storedBestTurns) const;

    // A number that changes with the board's side, colours or par: a stored play is replayed
    // only on the board it was made on.
    uint32_t boardFingerprint() const;

    // The play of the board after these taps; nullopt, with why in misfit, when they do not fit
    // it: a tap code outside 1..Colours::kLast, a tap after the board was cleared (more taps
    // than the stage allows), a tap on the first stage the guide does not allow.
    static std::optional<Play> replay(const Board& board, const std::vector<int>& taps, std::string& misfit);

private:
    explicit Play(Board board);

    Board _board;
    std::vector<int> _colours;
    std::vector<bool> _region;
    std::vector<int> _taps;
};
