/*
 * Matches this frame's walk of a tree against the entries of the frame before, both stored parent
 * first, with end marking where a subtree stops. After startFrame, the walk calls takeUnchanged
 * for a subtree; on nullopt it calls open, visits the children, then calls close. _found links
 * takeUnchanged to the open that follows it, and _scopes holds the old entries among which
 * children are looked for.
 */
#include "engine/render/SubtreeCache.h"

namespace engine {

void SubtreeCache::startFrame(uint64_t revision) {
    _before.swap(_now);
    _now.clear();
    _scopes.assign(1, Scope{0, _before.size(), SIZE_MAX});
    _beforeRevision = _nowRevision;
    _nowRevision = revision;
}

size_t SubtreeCache::find(const void* subtree) {
    Scope& scope = _scopes.back();
    // Jumping to end skips descendants: after entry 0 with end 3 comes entry 3. A miss leaves
    // scope.next alone, so siblings after a new child can still be found.
    for (size_t i = scope.next; i < scope.end; i = _before[i].end)
        if (_before[i].subtree == subtree) {
            scope.next = _before[i].end;
            return i;
        }
    return _before.size();
}

std::optional<SubtreeCache::Range> SubtreeCache::takeUnchanged(const void* subtree, uint64_t subtreeRevision,
                                                               const Input& input, size_t firstQuad) {
    _found = find(subtree);
    if (_found == _before.size()) return std::nullopt;
    const Entry& entry = _before[_found];
    if (!entry.reusable || subtreeRevision > _beforeRevision || !sameInput(entry.input, input)) return std::nullopt;
    keep(_found, firstQuad);
    // This range is in the numbering of the frame before; keep has recorded the new one.
    return entry.quads;
}

void SubtreeCache::keep(size_t before, size_t firstQuad) {
    // May wrap below zero, which the unsigned addition to end undoes: moving entry 5 with end 7 to
    // place 2 gives end 4.
    const size_t shift = _now.size() - before;
    const size_t oldFirst = _before[before].quads.first;
    for (size_t i = before; i < _before[before].end; ++i) {
        Entry entry = _before[i];
        entry.quads.first = entry.quads.first - oldFirst + firstQuad;
        entry.end += shift;
        _now.push_back(entry);
    }
}

void SubtreeCache::open(const void* subtree, const Input& input, size_t firstQuad) {
    const bool known = _found < _before.size();
    // A subtree without an old entry gets the empty scope 0 to 0, so its children are not found
    // either.
    _scopes.push_back(Scope{known ? _found + 1 : 0, known ? _before[_found].end : 0, _now.size()});
    _now.push_back(Entry{subtree, input, Range{firstQuad, 0}, 0, false});
}

void SubtreeCache::close(size_t endQuad, bool reusable) {
    Entry& entry = _now[_scopes.back().opened];
    entry.quads.count = endQuad - entry.quads.first;
    entry.end = _now.size();
    entry.reusable = reusable;
    _scopes.pop_back();
}

bool SubtreeCache::sameInput(const Input& a, const Input& b) {
    const AffineTransform &m = a.toPixels, &n = b.toPixels;
    return m.a == n.a && m.b == n.b && m.c == n.c && m.d == n.d && m.tx == n.tx && m.ty == n.ty &&
           a.color.r == b.color.r && a.color.g == b.color.g && a.color.b == b.color.b && a.color.a == b.color.a &&
           a.clip == b.clip && SDL_RectEquals(&a.clipRect, &b.clipRect);
}

}  // namespace engine
