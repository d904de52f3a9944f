/*
 * Finds a shortest clearing tap sequence by an A* search over regions. Each distinct region has an
 * id in states_ and, at that index in nodes_, its taps so far, bound and parent; open_ sorts ids
 * into buckets by f = taps + bound. solve() takes ids from the lowest bucket, expand() makes the
 * children under the chosen growth rule, and add() files them or reopens a known region. Nothing
 * is reset afterwards, so each search needs a new solver.
 */
#include "game/rules/Solver.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "game/rules/SearchLimitError.h"

namespace {
// Marks the start node, where the walk back through the parents ends.
constexpr std::uint32_t kNoParent = ~std::uint32_t{0};
constexpr std::size_t kReservedStates = 1 << 12;
}  // namespace

Solver::Solver(const Board& board, int stage, std::size_t maxStates, Growth growth)
    : board_(board),
      stage_(stage),
      maxStates_(maxStates),
      growth_(growth),
      lowerBound_(board),
      states_(std::min(maxStates, kReservedStates)) {
    // Such a board has no solution, so it is refused before a search runs through all its regions.
    if (!board.everyBlockReachable()) throw std::invalid_argument("a block can never join the region");
    nodes_.reserve(std::min(maxStates, kReservedStates));
}

Solution Solver::solve() {
    const CellSet start = startingRegion();
    add(start, kNoParent, 0, lowerBound_.taps(start), 0);
    while (lowestOpen_ < open_.size()) {
        std::vector<std::uint32_t>& bucket = open_[lowestOpen_];
        if (bucket.empty()) {
            ++lowestOpen_;
            continue;
        }
        const std::uint32_t id = bucket.back();
        bucket.pop_back();
        // node and bucket refer into vectors that expand() can grow, so neither may be used after
        // that call.
        const Node& node = nodes_[id];
        // Reopening a region leaves its old entry behind. Filed with 5 taps and bound 3, then with
        // 4 taps, it sits in buckets 8 and 7; it is expanded from 7, and the entry in 8 is skipped
        // here.
        if (node.expanded || node.taps + node.bound != lowestOpen_) continue;
        // Tested when a region is taken out, not when it is first met: by then no open region has
        // a lower f, so no shorter sequence is left.
        if (board_.isClear(states_.region(id))) return solutionEndingAt(id);
        expand(id);
    }
    throw std::logic_error("search ended without clearing a reachable board");
}

void Solver::add(const CellSet& region, std::uint32_t parent, int taps, int bound, int colour) {
    const auto [id, isNew] = states_.insert(region);
    if (isNew) {
        if (states_.size() > maxStates_) throw SearchLimitError("more than " + std::to_string(maxStates_) + " states");
        // Relies on states_ numbering new regions 0, 1, 2 and so on, so that the id is also the
        // index of this node.
        nodes_.push_back({parent, static_cast<std::uint16_t>(taps), static_cast<std::uint16_t>(bound),
                          static_cast<std::uint8_t>(colour), false});
    } else {
        // Met again by a shorter sequence: open it again with the fewer taps.
        Node& node = nodes_[id];
        if (taps >= node.taps) return;
        // Both bounds hold for the region, so the larger is kept. Clearing the expanded flag lets
        // its children receive the fewer taps too.
        node = {parent, static_cast<std::uint16_t>(taps), std::max(node.bound, static_cast<std::uint16_t>(bound)),
                static_cast<std::uint8_t>(colour), false};
    }
    const std::size_t f = nodes_[id].taps + nodes_[id].bound;
    if (open_.size() <= f) open_.resize(f + 1);
    open_[f].push_back(id);
    // Keeps lowestOpen_ at or below every filled bucket, which solve() relies on when it moves
    // past empty ones.
    lowestOpen_ = std::min(lowestOpen_, f);
}

void Solver::expand(std::uint32_t id) {
    nodes_[id].expanded = true;
    ++expandedCount_;
    const CellSet region = states_.region(id);
    const int taps = nodes_[id].taps + 1;
    // A bound may drop by at most one per tap; keeping it that high keeps f from falling.
    const int inherited = std::max(0, nodes_[id].bound - 1);

    std::array<CellSet, Colours::kCount> children;
    std::array<int, Colours::kCount> colours;
    const int count = childrenOf(region, children, colours);
    for (int k = 0; k < count; ++k) {
        const int bound = board_.isClear(children[k]) ? 0 : std::max(inherited, lowerBound_.taps(children[k]));
        add(children[k], id, taps, bound, colours[k]);
    }
}

// The regions one tap away that differ from region; only one if a tap takes in all of its colour.
int Solver::childrenOf(const CellSet& region, std::array<CellSet, Colours::kCount>& children,
                       std::array<int, Colours::kCount>& colours) const {
    int count = 0;
    for (int colour = Colours::kFirst; colour <= Colours::kLast; ++colour) {
        const CellSet& ofColour = board_.cellsOfColour(colour);
        if (ofColour.isSubsetOf(region)) continue;
        CellSet child = tap(region, colour);
        if (child == region) continue;
        // This colour must be tapped at some point anyway, and doing it now leaves later taps a
        // region at least as large, so no other child can lead to fewer taps. Slot 0 is
        // overwritten and the count of 1 drops the children gathered before.
        if (ofColour.isSubsetOf(child)) {
            children[0] = child;
            colours[0] = colour;
            return 1;
        }
        children[count] = child;
        colours[count] = colour;
        ++count;
    }
    return count;
}

CellSet Solver::startingRegion() const {
    if (growth_ == Growth::Passes) return board_.startingRegion();
    CellSet topLeft;
    topLeft.insert(0);
    return board_.fillTap(topLeft, board_.colourAt(0));
}

CellSet Solver::tap(const CellSet& region, int colour) const {
    // The stage matters for passes alone, where it sets how many a tap runs.
    return growth_ == Growth::Passes ? board_.tap(region, stage_, colour) : board_.fillTap(region, colour);
}

Solution Solver::solutionEndingAt(std::uint32_t id) const {
    Solution solution;
    solution.taps = nodes_[id].taps;
    solution.statesExpanded = expandedCount_;
    // Goes from the clear region back to the start, so the colours come out last tap first. The
    // start node's colour 0 is no tap and is left out.
    for (std::uint32_t at = id; nodes_[at].parent != kNoParent; at = nodes_[at].parent) {
        solution.colours.push_back(nodes_[at].colour);
    }
    std::reverse(solution.colours.begin(), solution.colours.end());
    return solution;
}
