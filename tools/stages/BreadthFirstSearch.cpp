/*
 * Finds a shortest series of taps that clears a board by meeting regions level by level. solve
 * gets an id for each new region from the StateTable and keeps parent and colourOf in step with
 * those ids. It then follows the parents back from the clear region to list the taps. The loop
 * ends only on a clear region or the state limit, which is why the constructor refuses a board
 * with an unreachable block.
 */
#include "tools/stages/BreadthFirstSearch.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/rules/Colours.h"
#include "game/rules/SearchLimitError.h"
#include "game/rules/StateTable.h"

namespace {
constexpr std::size_t kReservedStates = 1 << 12;
}  // namespace

BreadthFirstSearch::BreadthFirstSearch(const Board& board, int stage, std::size_t maxStates)
    : board_(board), stage_(stage), maxStates_(maxStates) {
    if (!board.everyBlockReachable()) throw std::invalid_argument("a block can never join the region");
}

Solution BreadthFirstSearch::solve() const {
    const std::size_t reserved = std::min(maxStates_, kReservedStates);
    StateTable states(reserved);
    std::vector<std::uint32_t> parent;
    std::vector<std::uint8_t> colourOf;
    parent.reserve(reserved);
    colourOf.reserve(reserved);

    Solution solution;
    // The starting region gets id 0, where the walk back stops, so its colour 0 is a filler that
    // is not read. If it is already clear, the loop is skipped and the answer is zero taps.
    std::uint32_t goal = states.insert(board_.startingRegion()).first;
    parent.push_back(goal);
    colourOf.push_back(0);
    // Ids are handed out in the order regions are met, so they are also the queue.
    for (std::uint32_t next = 0; !board_.isClear(states.region(goal)); ++next) {
        ++solution.statesExpanded;
        for (int colour = Colours::kFirst; colour <= Colours::kLast; ++colour) {
            const auto [id, isNew] = states.insert(board_.tap(states.region(next), stage_, colour));
            if (!isNew) continue;
            // Only new regions count towards the limit, and the starting region is one of them.
            if (states.size() > maxStates_)
                throw SearchLimitError("more than " + std::to_string(maxStates_) + " states");
            parent.push_back(next);
            colourOf.push_back(static_cast<std::uint8_t>(colour));
            // Regions are met in order of depth, so the first clear one needs the fewest taps. The
            // break leaves only the colour loop; the new goal then ends the outer one.
            if (board_.isClear(states.region(id))) {
                goal = id;
                break;
            }
        }
    }
    // If goal is 7, its parent 2 and the parent of 2 is 0, this collects the colours of 7 and 2,
    // which the reverse puts in playing order.
    for (std::uint32_t at = goal; at != 0; at = parent[at]) solution.colours.push_back(colourOf[at]);
    std::reverse(solution.colours.begin(), solution.colours.end());
    solution.taps = static_cast<int>(solution.colours.size());
    return solution;
}
