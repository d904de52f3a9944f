#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

// Counts the nodes a binary property list expands to, from its object table and before libplist
// converts it (libplist copies every shared reference, so counting its tree would be too late).
// Depends on nothing, so the stage tool shares it.
class BinaryPlistNodes {
public:
    // True when data is not a binary property list (text formats share no nodes), or when its
    // top object expands to at most maxNodes nodes with containers nested at most maxDepth deep.
    // False for one that expands further, holds a cycle, or whose trailer, offsets or references
    // point outside the data.
    static bool fitWithin(const unsigned char* data, std::size_t size, std::uint64_t maxNodes, int maxDepth);

private:
    BinaryPlistNodes(const unsigned char* data, std::size_t size, std::uint64_t maxNodes, int maxDepth);

    bool readTrailer();
    // The nodes object `index` expands to, at most _maxNodes + 1, or 0 when it cannot be counted
    // (a reference or offset outside the data, a cycle, nesting deeper than _maxDepth).
    std::uint64_t nodesOf(std::uint64_t index, int depth);
    bool readUnsigned(std::uint64_t offset, unsigned width, std::uint64_t& value) const;
    bool readCount(std::uint64_t& offset, unsigned info, std::uint64_t& count) const;

    const unsigned char* _data;
    std::uint64_t _size;
    std::uint64_t _maxNodes;
    int _maxDepth;
    unsigned _offsetWidth = 0;
    unsigned _referenceWidth = 0;
    std::uint64_t _objectCount = 0;
    std::uint64_t _topObject = 0;
    std::uint64_t _offsetTable = 0;
    // Per object: 0 not yet counted, kCounting while its children are, else its node count.
    std::vector<std::uint64_t> _nodes;
};

}  // namespace engine
