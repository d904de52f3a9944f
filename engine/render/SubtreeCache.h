#pragma once
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/base/AffineTransform.h"

namespace engine {

// Where each subtree's quads lay in the frame collected last, so that a walk can take them
// again instead of working them out: a subtree gives the same quads when nothing in it changed
// since that frame (its picture revision is no later) and it is drawn from the same place, in
// the same colour and inside the same clip. Subtrees are kept in the walk's order, each before
// those under it; the walk looks for a child among those kept under its parent, from where the
// child before it was found, so that a tree walked in the same order finds each at once.
class SubtreeCache {
public:
    // What a subtree's quads depend on from above it.
    struct Input {
        AffineTransform toPixels;  // the subtree's root's to output pixels
        SDL_Color color;           // its parent's displayed colour and opacity
        size_t clip;               // index of the clip region
        SDL_Rect clipRect;
    };
    struct Range {
        size_t first, count;
    };

    // Starts a frame: what was kept in the frame before becomes what can be taken again.
    // `revision`: the latest picture revision now.
    void startFrame(uint64_t revision);
    // Where the subtree's quads lay in the frame before, when they still hold; then they are
    // kept for this frame from `firstQuad` on, with the subtrees under it.
    std::optional<Range> takeUnchanged(const void* subtree, uint64_t subtreeRevision, const Input& input,
                                       size_t firstQuad);
    // A subtree walked anew (takeUnchanged was asked first), its quads from `firstQuad` on.
    void open(const void* subtree, const Input& input, size_t firstQuad);
    // Closes the subtree opened last: its quads end before `endQuad`; `reusable`: they can be
    // taken again as they are.
    void close(size_t endQuad, bool reusable);

private:
    struct Entry {
        const void* subtree;
        Input input;
        Range quads;
        size_t end;  // one past the last entry under it
        bool reusable;
    };
    // Entries of the frame before still to be looked through under one subtree.
    struct Scope {
        size_t next, end;
        size_t opened;  // its entry in this frame
    };
    static bool sameInput(const Input& a, const Input& b);
    // The entry of the frame before for `subtree` among the current scope's; `_before.size()` when none.
    size_t find(const void* subtree);
    void keep(size_t before, size_t firstQuad);

    std::vector<Entry> _before, _now;
    std::vector<Scope> _scopes;
    size_t _found = 0;  // what the last takeUnchanged found
    // Changes up to this revision are in the frame before.
    uint64_t _beforeRevision = 0, _nowRevision = 0;
};

}  // namespace engine
