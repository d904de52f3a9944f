#include "engine/render/SubtreeCache.h"

namespace engine {

void SubtreeCache::startFrame(uint64_t revision) {
    _before.swap(_now);
    _now.clear();
    _beforeIndex.clear();
    for (size_t i = 0; i < _before.size(); ++i) _beforeIndex.emplace(_before[i].subtree, i);
    _beforeRevision = _nowRevision;
    _nowRevision = revision;
}

std::optional<SubtreeCache::Range> SubtreeCache::unchanged(const void* subtree, uint64_t subtreeRevision,
                                                           const Input& input) const {
    if (subtreeRevision > _beforeRevision) return std::nullopt;
    auto found = _beforeIndex.find(subtree);
    if (found == _beforeIndex.end()) return std::nullopt;
    const Entry& entry = _before[found->second];
    if (!entry.reusable || !sameInput(entry.input, input)) return std::nullopt;
    return entry.quads;
}

void SubtreeCache::keepUnchanged(const void* subtree, size_t firstQuad) {
    const size_t from = _beforeIndex.at(subtree);
    const size_t shift = _now.size() - from;
    const size_t oldFirst = _before[from].quads.first;
    for (size_t i = from; i < _before[from].end; ++i) {
        Entry entry = _before[i];
        entry.quads.first = entry.quads.first - oldFirst + firstQuad;
        entry.end += shift;
        _now.push_back(entry);
    }
}

size_t SubtreeCache::open(const void* subtree, const Input& input, size_t firstQuad) {
    _now.push_back(Entry{subtree, input, Range{firstQuad, 0}, 0, false});
    return _now.size() - 1;
}

void SubtreeCache::close(size_t opened, size_t endQuad, bool reusable) {
    Entry& entry = _now[opened];
    entry.quads.count = endQuad - entry.quads.first;
    entry.end = _now.size();
    entry.reusable = reusable;
}

bool SubtreeCache::sameInput(const Input& a, const Input& b) {
    const AffineTransform &m = a.toPixels, &n = b.toPixels;
    return m.a == n.a && m.b == n.b && m.c == n.c && m.d == n.d && m.tx == n.tx && m.ty == n.ty &&
           a.color.r == b.color.r && a.color.g == b.color.g && a.color.b == b.color.b && a.color.a == b.color.a &&
           a.clip == b.clip && SDL_RectEquals(&a.clipRect, &b.clipRect);
}

}  // namespace engine
