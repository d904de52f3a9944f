#pragma once
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/base/AffineTransform.h"

namespace engine {

// Where each subtree's quads lay in the frame collected last, so that a walk can take them
// again instead of working them out: a subtree gives the same quads when nothing in it changed
// since that frame (its picture revision is no later) and it is drawn from the same place, in
// the same colour and inside the same clip. Subtrees are kept in the walk's order, each before
// those under it, so that taking one again takes those under it along for the frame after.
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
    // Where the subtree's quads lay in the frame before, when they still hold.
    std::optional<Range> unchanged(const void* subtree, uint64_t subtreeRevision, const Input& input) const;
    // Keeps the subtree whose quads were found unchanged, and those under it, with its quads
    // now from `firstQuad` on.
    void keepUnchanged(const void* subtree, size_t firstQuad);
    // A subtree walked anew, its quads from `firstQuad` on; returns what close() takes.
    size_t open(const void* subtree, const Input& input, size_t firstQuad);
    // Its quads end before `endQuad`; `reusable`: they can be taken again as they are.
    void close(size_t opened, size_t endQuad, bool reusable);

private:
    struct Entry {
        const void* subtree;
        Input input;
        Range quads;
        size_t end;  // one past the last entry under it
        bool reusable;
    };
    static bool sameInput(const Input& a, const Input& b);

    std::vector<Entry> _before, _now;
    std::unordered_map<const void*, size_t> _beforeIndex;
    // Changes up to this revision are in the frame before.
    uint64_t _beforeRevision = 0, _nowRevision = 0;
};

}  // namespace engine
