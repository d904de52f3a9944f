/*
 * Gives each distinct region a dense id by linear probing, where a slot pairs the upper half of
 * the hash with an index into regions_. Growing rebuilds the slots alone, so ids stay valid.
 */
#include "game/rules/StateTable.h"

#include <bit>

StateTable::StateTable(std::size_t expectedStates) {
    // 100 expected states give 216, rounded up to 256 slots; a power of two lets mask_ stand in
    // for a modulo.
    const std::size_t slotCount = std::bit_ceil(expectedStates * 2 + 16);
    slots_.assign(slotCount, kEmpty);
    mask_ = slotCount - 1;
    regions_.reserve(expectedStates);
}

std::pair<std::uint32_t, bool> StateTable::insert(const CellSet& region) {
    const std::uint64_t hash = region.hash();
    const std::uint64_t tag = hash >> 32;
    std::size_t slot = hash & mask_;
    for (; slots_[slot] != kEmpty; slot = (slot + 1) & mask_) {
        const std::uint64_t value = slots_[slot];
        const auto id = static_cast<std::uint32_t>(value);
        // The tag spares most full comparisons; the regions decide, as different ones can share a
        // hash.
        if ((value >> 32) == tag && regions_[id] == region) return {id, false};
    }
    const auto id = static_cast<std::uint32_t>(regions_.size());
    regions_.push_back(region);
    slots_[slot] = (tag << 32) | id;
    // Keeping at least half the slots empty guarantees that every probe ends.
    if (regions_.size() * 2 > slots_.size()) grow();
    return {id, true};
}

void StateTable::place(std::uint64_t slotValue) {
    const std::uint64_t hash = regions_[static_cast<std::uint32_t>(slotValue)].hash();
    std::size_t slot = hash & mask_;
    while (slots_[slot] != kEmpty) slot = (slot + 1) & mask_;
    slots_[slot] = slotValue;
}

void StateTable::grow() {
    std::vector<std::uint64_t> old = std::move(slots_);
    slots_.assign(old.size() * 2, kEmpty);
    mask_ = slots_.size() - 1;
    for (std::uint64_t value : old) {
        if (value != kEmpty) place(value);
    }
}
