/*
 * Keeps a play as plain values and advances it by running the flood rule over them. start() checks
 * a board and marks its first region; tap() changes colours and region and appends to the tap
 * list. Turns, guide step and cleared state are worked out from these on demand, so they need no
 * updating. replay() goes through the same start() and tap(), checking each stored tap beforehand.
 */
#include "game/rules/Play.h"

#include <algorithm>
#include <string>
#include <utility>

#include "game/rules/Colours.h"
#include "game/rules/FloodRule.h"
#include "game/rules/StageRules.h"
#include "game/rules/Tutorial.h"

namespace {

bool isTapCode(int colour) { return colour >= Colours::kFirst && colour <= Colours::kLast; }

bool isPlayable(const Play::Board& board) {
    // The side is checked before it is squared, so the product stays small and colours[0] exists
    // when it is read below.
    if (board.size < 1 || board.size > StageRules::kMaxSize) return false;
    if (board.colours.size() != static_cast<size_t>(board.size * board.size)) return false;
    for (int colour : board.colours)
        if (colour < Colours::kInert || colour > Colours::kLast) return false;
    return board.colours[0] != Colours::kInert && board.best >= 1 && board.best <= StageRules::kMaxBest;
}

// The play's colours and region as the flood rule sees them. With a pass list, each block
// that was not in the region before the tap keeps the pass in which it was first painted.
struct PlayCells {
    std::vector<int>& colours;
    std::vector<bool>& region;
    const std::vector<bool>* regionBefore = nullptr;
    std::vector<int>* joinPasses = nullptr;
    int pass = 0;

    int colourAt(int i) const { return colours[i]; }
    bool isChecked(int i) const { return region[i]; }
    void setChecked(int i) { region[i] = true; }
    void paint(int i, int colour) {
        colours[i] = colour;
        // A block is painted again in every later pass; the test for a negative entry keeps the
        // first one.
        if (joinPasses && !(*regionBefore)[i] && (*joinPasses)[i] < 0) (*joinPasses)[i] = pass;
    }
};

}  // namespace

// _board comes first in the class, so it is filled before the other members copy from it. It keeps
// the original colours, while taps repaint _colours.
Play::Play(Board board) : _board(std::move(board)), _colours(_board.colours), _region(_board.colours.size(), false) {}

std::optional<Play> Play::start(const Board& board) {
    if (!isPlayable(board)) return std::nullopt;
    Play play(board);
    PlayCells cells{play._colours, play._region};
    FloodRule::markStartingRegion(cells, play.size());
    return play;
}

std::vector<int> Play::tap(int colour) {
    if (!isTapCode(colour)) return {};
    // Copied before the first pass, so that blocks joining in this tap can be told from older
    // ones.
    const std::vector<bool> before = _region;
    std::vector<int> joinPasses(_colours.size(), -1);
    const int passes = passesForTap(colour);
    for (int k = 0; k < passes; ++k) {
        PlayCells cells{_colours, _region, &before, &joinPasses, k};
        FloodRule::pass(cells, size(), colour);
    }
    // A block that joined behind the scan in the last pass is in the region but was not painted.
    // It gets the pass count, for example 3 after passes 0, 1 and 2; it has the tapped colour
    // already, or it could not have joined.
    for (size_t i = 0; i < _region.size(); ++i)
        if (_region[i] && !before[i] && joinPasses[i] < 0) joinPasses[i] = passes;
    // A valid colour counts as a turn even when no block joins.
    _taps.push_back(colour);
    return joinPasses;
}

int Play::passesForTap(int colour) const { return FloodRule::passesForTap(stage(), colour); }

bool Play::isCleared() const {
    struct Region {
        const Play& play;
        int colourAt(int i) const { return play.colourAt(i); }
        bool isChecked(int i) const { return play.inRegion(i); }
    };
    return FloodRule::isClear(Region{*this}, size());
}

bool Play::isGuided() const { return stage() == Tutorial::kStage; }

int Play::guideStep() const { return isGuided() ? std::min(turns(), Tutorial::kGuidedTapCount) : 0; }

int Play::guidedColour() const {
    // The step is also the index of the next guided tap, so it must be below the count before the
    // list is read.
    if (!isGuided() || guideStep() >= Tutorial::kGuidedTapCount) return 0;
    return Tutorial::kGuidedTaps[guideStep()];
}

PlayJudgement::Play Play::judgementInputs(int storedStars, int storedBestStage, int storedBestTurns) const {
    return {stage(), turns(), best(), storedStars, storedBestStage, storedBestTurns};
}

// FNV-1a over the side, the par and the colours.
uint32_t Play::boardFingerprint() const {
    uint32_t hash = 2166136261u;
    const auto mix = [&hash](int value) {
        // Each value goes in whole, not byte by byte; the unsigned product wraps modulo 2^32.
        hash ^= static_cast<uint32_t>(value);
        hash *= 16777619u;
    };
    mix(size());
    mix(best());
    // Reads the original colours, not the repainted ones, so the number stays the same throughout
    // a play.
    for (int colour : _board.colours) mix(colour);
    return hash;
}

std::optional<Play> Play::replay(const Board& board, const std::vector<int>& taps, std::string& misfit) {
    std::optional<Play> play = start(board);
    if (!play) {
        misfit = "the stage's board cannot be played";
        return std::nullopt;
    }
    for (size_t k = 0; k < taps.size(); ++k) {
        const std::string which = "tap " + std::to_string(k + 1) + " of " + std::to_string(taps.size());
        // tap() would ignore such a code silently and the replay would go on a turn short, so it
        // is refused here.
        if (!isTapCode(taps[k])) {
            misfit = which + " has code " + std::to_string(taps[k]) + ", not a colour";
            return std::nullopt;
        }
        // Tested before each tap: a list whose last tap clears the board fits, one tap more does
        // not.
        if (play->isCleared()) {
            misfit = which + " comes after the board was cleared";
            return std::nullopt;
        }
        // Once the guided moves are made guidedColour() is 0, which no tap code equals, so further
        // taps on this stage are refused too.
        if (play->isGuided() && taps[k] != play->guidedColour()) {
            misfit = which + " is not the guide's move";
            return std::nullopt;
        }
        play->tap(taps[k]);
    }
    return play;
}
