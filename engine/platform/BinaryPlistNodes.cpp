/*
 * Counts how many nodes a binary property list would expand to without building them. fitWithin
 * lets data without the magic through; otherwise readTrailer checks the layout and sizes _nodes,
 * which nodesOf relies on as it walks the references recursively from the top object. Zero means
 * failure throughout that walk and passes straight up. Totals are capped just above the limit, so
 * heavily shared objects cannot make the sum run away.
 */
#include "engine/platform/BinaryPlistNodes.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace engine {

namespace {
constexpr char kMagic[] = "bplist";
constexpr std::uint64_t kHeaderBytes = 8;
constexpr std::uint64_t kTrailerBytes = 32;
constexpr std::uint64_t kCounting = std::numeric_limits<std::uint64_t>::max();
constexpr unsigned kArray = 0xA;
constexpr unsigned kSet = 0xC;
constexpr unsigned kDictionary = 0xD;
}  // namespace

bool BinaryPlistNodes::fitWithin(const unsigned char* data, std::size_t size, std::uint64_t maxNodes, int maxDepth) {
    if (size < sizeof kMagic - 1 || std::memcmp(data, kMagic, sizeof kMagic - 1) != 0) return true;
    BinaryPlistNodes counter(data, size, maxNodes, maxDepth);
    if (!counter.readTrailer()) return false;
    const std::uint64_t nodes = counter.nodesOf(counter._topObject, 0);
    return nodes != 0 && nodes <= maxNodes;
}

BinaryPlistNodes::BinaryPlistNodes(const unsigned char* data, std::size_t size, std::uint64_t maxNodes, int maxDepth)
    : _data(data), _size(size), _maxNodes(maxNodes), _maxDepth(maxDepth) {}

bool BinaryPlistNodes::readTrailer() {
    if (_size < kHeaderBytes + kTrailerBytes) return false;
    const std::uint64_t trailer = _size - kTrailerBytes;
    _offsetWidth = _data[trailer + 6];
    _referenceWidth = _data[trailer + 7];
    if (_offsetWidth < 1 || _offsetWidth > 8 || _referenceWidth < 1 || _referenceWidth > 8) return false;
    if (!readUnsigned(trailer + 8, 8, _objectCount) || !readUnsigned(trailer + 16, 8, _topObject) ||
        !readUnsigned(trailer + 24, 8, _offsetTable)) {
        return false;
    }
    // The offset table lies between the header and the trailer, so the object count is bounded
    // by the file's size before anything is allocated for it.
    if (_offsetTable < kHeaderBytes || _offsetTable > trailer) return false;
    // Dividing keeps a huge count from overflowing a product: a table at 80, a trailer at 100 and
    // width 2 allow ten objects.
    if (_objectCount == 0 || _objectCount > (trailer - _offsetTable) / _offsetWidth) return false;
    if (_topObject >= _objectCount) return false;
    _nodes.assign(_objectCount, 0);
    return true;
}

std::uint64_t BinaryPlistNodes::nodesOf(std::uint64_t index, int depth) {
    // Meeting kCounting means the object contains itself through some chain of references, so it
    // has no finite count.
    if (index >= _objectCount || _nodes[index] == kCounting) return 0;
    // A shared object is walked once but added for each reference: an array naming twice an array
    // of two scalars gives 1 + 3 + 3 = 7.
    if (_nodes[index] != 0) return _nodes[index];
    std::uint64_t offset = 0;
    if (!readUnsigned(_offsetTable + index * _offsetWidth, _offsetWidth, offset) || offset >= _offsetTable) return 0;
    const unsigned type = _data[offset] >> 4;
    if (type != kArray && type != kSet && type != kDictionary) return _nodes[index] = 1;
    if (depth == _maxDepth) return 0;

    ++offset;
    std::uint64_t count = 0;
    if (!readCount(offset, _data[offset - 1] & 0xF, count)) return 0;
    // Bounding count here keeps 2 * count below from wrapping around.
    if (offset > _offsetTable || count > _offsetTable) return 0;
    // A dictionary has a key and a value reference per entry, so marker 0xD3 gives six.
    const std::uint64_t references = type == kDictionary ? 2 * count : count;
    if (references > (_offsetTable - offset) / _referenceWidth) return 0;

    _nodes[index] = kCounting;
    std::uint64_t nodes = 1;
    // Stops as soon as the limit is passed; the remaining children cannot bring the total back
    // down.
    for (std::uint64_t k = 0; k < references && nodes <= _maxNodes; ++k) {
        std::uint64_t child = 0;
        readUnsigned(offset + k * _referenceWidth, _referenceWidth, child);
        const std::uint64_t childNodes = nodesOf(child, depth + 1);
        if (childNodes == 0) return 0;
        nodes += std::min(childNodes, _maxNodes + 1);
    }
    return _nodes[index] = std::min(nodes, _maxNodes + 1);
}

bool BinaryPlistNodes::readUnsigned(std::uint64_t offset, unsigned width, std::uint64_t& value) const {
    if (offset > _size || width > _size - offset) return false;
    value = 0;
    // Big-endian: bytes 0x01 0x02 give 258.
    for (unsigned k = 0; k < width; ++k) value = value << 8 | _data[offset + k];
    return true;
}

// A container's count is in its marker's low four bits, or, when they are all set, in the
// integer object that follows (marker 0x1N, then 2^N bytes).
bool BinaryPlistNodes::readCount(std::uint64_t& offset, unsigned info, std::uint64_t& count) const {
    if (info != 0xF) {
        count = info;
        return true;
    }
    if (offset >= _offsetTable || _data[offset] >> 4 != 0x1 || (_data[offset] & 0xF) > 3) return false;
    // Marker 0x11 means a two-byte count, so offset moves three bytes to the first reference.
    const unsigned width = 1u << (_data[offset] & 0xF);
    if (!readUnsigned(offset + 1, width, count)) return false;
    offset += 1 + width;
    return true;
}

}  // namespace engine
