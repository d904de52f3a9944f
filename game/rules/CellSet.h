#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

// A fixed-size set of small indices (board cells, or areas of one colour), stored as bits.
// Large enough for the biggest board the tool accepts, 20 x 20.
class CellSet {
public:
    static constexpr int kCapacity = 448;
    static constexpr int kWords = kCapacity / 64;

    bool contains(int i) const { return (words_[i >> 6] >> (i & 63)) & 1u; }
    void insert(int i) { words_[i >> 6] |= std::uint64_t{1} << (i & 63); }

    bool empty() const {
        for (std::uint64_t word : words_) {
            if (word != 0) return false;
        }
        return true;
    }

    int count() const {
        int total = 0;
        for (std::uint64_t word : words_) total += std::popcount(word);
        return total;
    }

    bool isSubsetOf(const CellSet& other) const {
        for (int w = 0; w < kWords; ++w) {
            if (words_[w] & ~other.words_[w]) return false;
        }
        return true;
    }

    CellSet& operator|=(const CellSet& other) {
        for (int w = 0; w < kWords; ++w) words_[w] |= other.words_[w];
        return *this;
    }

    // Removes the members of other.
    CellSet& remove(const CellSet& other) {
        for (int w = 0; w < kWords; ++w) words_[w] &= ~other.words_[w];
        return *this;
    }

    // Calls f(i) for every member, in increasing order.
    template <class F>
    void forEach(F&& f) const {
        for (int w = 0; w < kWords; ++w) {
            for (std::uint64_t word = words_[w]; word != 0; word &= word - 1) {
                f(w * 64 + std::countr_zero(word));
            }
        }
    }

    std::size_t hash() const {
        std::uint64_t h = 0x9e3779b97f4a7c15u;
        for (std::uint64_t word : words_) {
            h ^= word;
            h *= 0xff51afd7ed558ccdu;
            h ^= h >> 32;
        }
        return static_cast<std::size_t>(h);
    }

    friend bool operator==(const CellSet&, const CellSet&) = default;

private:
    std::array<std::uint64_t, kWords> words_{};
};
