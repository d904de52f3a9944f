/*
 * Hands out a stage's recorded line of taps only after replaying it. The entry must be an array of
 * one-digit colour codes, as many as the par; the taps are then played through FloodRule on a
 * scratch board built from the stage data. The first test that fails ends the read with nullopt,
 * and a fault in the line itself is logged through a record kept for the whole process.
 */
#include "game/board/BestLine.h"

#include <map>
#include <string>

#include "engine/base/Types.h"
#include "engine/platform/Log.h"
#include "game/board/StageData.h"
#include "game/rules/Colours.h"
#include "game/rules/FloodRule.h"
#include "game/rules/PlainCells.h"

namespace {
// The tap after which the board is clear (1-based), or 0 when the line never clears it.
int tapThatClears(const StageData& data, const std::vector<int>& line, int number) {
    const int n = data.size();
    PlainCells cells;
    for (int i = 0; i < n * n; ++i) cells.colours.push_back(data.colourAt(i));
    cells.checked.assign(n * n, false);
    FloodRule::markStartingRegion(cells, n);
    for (size_t k = 0; k < line.size(); ++k) {
        FloodRule::tap(cells, n, number, line[k]);
        // Tested after each tap, so the earliest clearing tap is returned: a line of 12 that
        // clears at index 9 gives 10.
        if (FloodRule::isClear(cells, n)) return static_cast<int>(k + 1);
    }
    return 0;
}

// One log line per stage and problem, however often its target dialog opens.
void reportUnusable(int number, const std::string& problem) {
    static std::map<int, std::string> reported;
    // emplace leaves an existing entry alone, so known->second is then the problem last logged for
    // this stage, and the same text again ends here.
    auto [known, inserted] = reported.emplace(number, problem.c_str());
    if (!inserted && known->second == problem) return;
    known->second = problem;
    engine::log("Stage %d.plist: %s; no best line to show", number, problem.c_str());
}

std::optional<int> colourCode(const engine::Value& value) {
    const std::string text = value.asString();
    // The length is tested first, so text[0] exists. "3" gives 3, while "0", "6" and "12" are
    // refused.
    if (text.size() != 1 || text[0] < '0' + Colours::kFirst || text[0] > '0' + Colours::kLast) return std::nullopt;
    return text[0] - '0';
}
}  // namespace

std::optional<std::vector<int>> BestLine::read(const engine::ValueMap& stage, int number) {
    const auto entry = stage.find("line");
    if (entry == stage.end()) return std::nullopt;  // a stage file of the first format: no line, no button
    if (entry->second.getType() != engine::Value::Type::VECTOR) {
        reportUnusable(number, "the key \"line\" holds no array");
        return std::nullopt;
    }
    const std::optional<StageData> data = StageData::fromDictionary(stage, number);
    if (!data) return std::nullopt;
    std::vector<int> line;
    for (const engine::Value& tap : entry->second.asValueVector()) {
        const std::optional<int> colour = colourCode(tap);
        if (!colour) {
            // line holds just the taps accepted so far, so its size plus 1 is the 1-based number
            // of the bad one.
            reportUnusable(number,
                           engine::stringFormat("the line's tap %zu is \"%s\", not a colour %d..%d", line.size() + 1,
                                                tap.asString().c_str(), Colours::kFirst, Colours::kLast));
            return std::nullopt;
        }
        line.push_back(*colour);
    }
    if (static_cast<int>(line.size()) != data->best()) {
        reportUnusable(number, engine::stringFormat("the line has %zu taps, the par is %d", line.size(), data->best()));
        return std::nullopt;
    }
    const int clearedAt = tapThatClears(*data, line, number);
    if (clearedAt == 0) {
        reportUnusable(number, "the line does not clear the board");
        return std::nullopt;
    }
    // clearedAt cannot exceed the line's length, so a line that passes here clears the board
    // exactly on its last tap.
    if (clearedAt < static_cast<int>(line.size())) {
        reportUnusable(number,
                       engine::stringFormat("the line clears the board at tap %d of %zu", clearedAt, line.size()));
        return std::nullopt;
    }
    return line;
}
