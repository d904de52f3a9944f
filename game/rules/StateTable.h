#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "game/rules/CellSet.h"

// The distinct regions a search has met, each with a dense id (0, 1, 2, ...).
// Open addressing over a power-of-two slot array; reserve() up front keeps the search
// loop free of allocation until the reserved number of states is passed.
class StateTable {
public:
    explicit StateTable(std::size_t expectedStates);

    // The id of region, and whether it was added by this call.
    std::pair<std::uint32_t, bool> insert(const CellSet& region);
    const CellSet& region(std::uint32_t id) const { return regions_[id]; }
    std::size_t size() const { return regions_.size(); }

private:
    static constexpr std::uint64_t kEmpty = ~std::uint64_t{0};

    void grow();
    void place(std::uint64_t slotValue);

    std::vector<CellSet> regions_;
    std::vector<std::uint64_t> slots_;  // high 32 bits: hash, low 32 bits: id
    std::size_t mask_ = 0;
};
