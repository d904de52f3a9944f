/*
 * Checks stage files and the stage map and gathers the faults it finds as lines of text. problems
 * goes through the numbered files and then the map, while problemsOfFile takes a single file. Both
 * bring a stage to checkPlay, which solves the board and compares the result with the stored par,
 * then replays the stored line and, for the guided stage, the tutorial taps. Read errors are
 * caught for each file, so one bad file does not stop the others from being checked.
 */
#include "tools/stages/StageChecker.h"

#include <filesystem>

#include "game/rules/Colours.h"
#include "game/rules/SearchLimitError.h"
#include "game/rules/Solver.h"
#include "game/rules/Tutorial.h"
#include "tools/stages/SelectionMap.h"
#include "tools/stages/StageFile.h"
#include "tools/stages/StageFileError.h"

std::vector<std::string> StageChecker::problems() const {
    std::vector<std::string> problems;
    for (int number = 1; number <= Stage::kCount; ++number) checkStageFile(number, problems);
    checkMap(problems);
    return problems;
}

// There is no file number to compare here, so the stage number inside the file is taken as it
// stands.
std::vector<std::string> StageChecker::problemsOfFile(const std::string& path) {
    std::vector<std::string> problems;
    try {
        checkPlay(path, StageFile::read(path), problems);
    } catch (const StageFileError& error) {
        problems.push_back(error.what());
    }
    return problems;
}

std::string StageChecker::pathOf(const std::string& name) const {
    return (std::filesystem::path(dir_) / name).string();
}

void StageChecker::checkStageFile(int number, std::vector<std::string>& problems) const {
    const std::string path = pathOf(std::to_string(number) + ".plist");
    try {
        const Stage stage = StageFile::read(path);
        const std::string rootKey = "stage_" + std::to_string(number);
        if (stage.number != number) {
            problems.push_back(path + ": key \"stage_" + std::to_string(stage.number) + "\": the root key must be \"" +
                               rootKey + "\"");
            // The number takes part in the rules of a tap, so playing the board under the wrong
            // one would say nothing about the wanted stage.
            return;
        }
        checkPlay(path, stage, problems);
    } catch (const StageFileError& error) {
        problems.push_back(error.what());
    }
}

void StageChecker::checkPlay(const std::string& path, const Stage& stage, std::vector<std::string>& problems) {
    // everyBlockReachable also returns false for an inert corner, so this case is tested first to
    // get its own message.
    if (stage.board.colourAt(0) == Colours::kInert) {
        problems.push_back(path + ": key \"1\": the top-left block must not be inert (0)");
        return;
    }
    // Such a board cannot be cleared, so solving and replaying it are pointless and this is the
    // only problem reported.
    if (!stage.board.everyBlockReachable()) {
        problems.push_back(path + ": a block is walled off by inert blocks and can never join the region");
        return;
    }
    try {
        const Solution solution = Solver(stage.board, stage.number).solve();
        // A wrong par does not end the check, so one file can yield several problems.
        if (stage.best != solution.taps) {
            problems.push_back(path + ": key \"best\": " + std::to_string(stage.best) + " but the fewest taps are " +
                               std::to_string(solution.taps));
        }
    } catch (const SearchLimitError& error) {
        // Reaching the search limit leaves the par unproven, not wrong. The line is still replayed
        // below, since that needs no search.
        problems.push_back(path + ": the fewest taps could not be proven: " + error.what());
    }
    checkLine(path, stage, problems);
    if (stage.number == Tutorial::kStage) checkTutorial(path, stage, problems);
}

// Replays the stored taps from the starting region. A line of "best" taps that clears the board
// shows that the par can be reached, while the solver shows that fewer taps will not do. A wrong
// length is reported but the line is still replayed, so both faults can appear.
void StageChecker::checkLine(const std::string& path, const Stage& stage, std::vector<std::string>& problems) {
    const std::string key = std::string(": key \"") + StageFile::kLineKey + "\": ";
    if (stage.line.empty()) {
        problems.push_back(path + key + "missing");
        return;
    }
    if (static_cast<int>(stage.line.size()) != stage.best) {
        problems.push_back(path + key + "length " + std::to_string(stage.line.size()) + ", but \"best\" is " +
                           std::to_string(stage.best));
    }
    CellSet region = stage.board.startingRegion();
    for (int colour : stage.line) region = stage.board.tap(region, stage.number, colour);
    if (!stage.board.isClear(region)) problems.push_back(path + key + "its taps do not clear the board");
}

void StageChecker::checkTutorial(const std::string& path, const Stage& stage, std::vector<std::string>& problems) {
    const int guided = static_cast<int>(Tutorial::kGuidedTaps.size());
    CellSet region = stage.board.startingRegion();
    int taps = 0;
    // Stops at the first clear region, so taps tells how many guided taps were needed. With three
    // guided taps, a board clear after two leaves taps at 2 and is reported as finishing early. A
    // board clear on the third passes both tests below.
    while (taps < guided && !stage.board.isClear(region)) {
        region = stage.board.tap(region, stage.number, Tutorial::kGuidedTaps[taps]);
        ++taps;
    }
    if (!stage.board.isClear(region)) {
        problems.push_back(path + ": the guided taps do not clear the board");
    } else if (taps < guided) {
        problems.push_back(path + ": the guided taps clear the board after " + std::to_string(taps) + " of " +
                           std::to_string(guided));
    }
    // Compares the stored par with the number of guided taps, whatever the replay above gave.
    if (stage.best != guided) {
        problems.push_back(path + ": key \"best\": the guided stage needs " + std::to_string(guided) + ", not " +
                           std::to_string(stage.best));
    }
}

void StageChecker::checkMap(std::vector<std::string>& problems) const {
    const std::string path = pathOf("selection_map.plist");
    try {
        // read throws at the first bad entry, so an unreadable map gives one problem, while places
        // out of range are listed for each stage.
        const std::vector<double> xs = SelectionMap::read(path, Stage::kCount);
        for (std::size_t k = 0; k < xs.size(); ++k) {
            // Both limits are themselves allowed. The message spells them out as text, so it must
            // change along with kMinX and kMaxX.
            if (xs[k] < SelectionMap::kMinX || xs[k] > SelectionMap::kMaxX) {
                problems.push_back(path + ": key \"" + std::to_string(k + 1) + "/x\": " + std::to_string(xs[k]) +
                                   " is outside 0.15..0.85");
            }
        }
    } catch (const StageFileError& error) {
        problems.push_back(error.what());
    }
}
