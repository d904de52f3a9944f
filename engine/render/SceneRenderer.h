#pragma once
#include <SDL.h>

#include <vector>

#include "engine/base/AffineTransform.h"
#include "engine/base/Types.h"
#include "engine/render/CompositeCache.h"
#include "engine/render/GeometryBatch.h"
#include "engine/render/PictureKeeping.h"
#include "engine/render/QuadGrid.h"
#include "engine/render/SubtreeCache.h"
#include "engine/render/TextTextureCache.h"
#include "engine/render/TextureCache.h"

namespace engine {

class Label;
class LayerColor;
class Node;
class ScrollView;
class Sprite;

// Draws a scene graph into an SDL renderer with SDL_RenderGeometry. Every node is drawn with
// its full world transform followed by the design-to-pixel mapping (the view's scale, y
// flipped, into the view's viewport; the output around it is letterbox); tint and opacity go into the vertex colours.
// Children are drawn in (z, arrival) order, those with negative z before their parent; invisible subtrees are skipped;
// a scroll view clips its subtree to its view rectangle. The quads of a frame are collected first; those that later
// fully opaque quads hide completely are left out. Where the output keeps its picture, a frame draws again only where
// it differs from the last one. On a software renderer, sheet pictures drawn the same way drawing after drawing are
// copied from composites, and a still background is kept as pixels under what changes over it (a backdrop); a GPU
// renderer needs neither (it blends and scales at no cost to the step, and reading its pixels back would wait for it),
// nor the growth of damage over resampled pictures (its clip cuts no sampling).
class SceneRenderer {
public:
    enum class Drawing {
        FAST,
        // Every quad through SDL_RenderGeometry: the plain drawing that the fast one must
        // match pixel for pixel (the headless runner's check).
        REFERENCE,
    };

    // `keeping`: whether the output keeps its picture between frames (pictureKeeping);
    // `outputFormat`: the pixel format drawn into; unknown: the renderer's window's.
    SceneRenderer(SDL_Renderer* renderer, PictureKeeping keeping, Drawing drawing = Drawing::FAST,
                  Uint32 outputFormat = SDL_PIXELFORMAT_UNKNOWN);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Draws the tree under root over black. Where the output keeps its picture between frames,
    // only the parts that differ from the last picture are drawn again, else the whole picture
    // is. False when the picture equals the last one: nothing was drawn and there is nothing
    // new to present.
    bool draw(Node* root);
    // The next draw paints the whole output (the window lost its picture).
    void forgetPicture() { _shownValid = false; }
    // Pixels drawn again by the last draw (all of the output for a whole picture).
    long lastDrawnPixels() const { return _drawnPixels; }
    // The rectangles the last draw drew again, in output pixels: the whole output, or the
    // damaged parts (none when it drew nothing).
    const std::vector<SDL_Rect>& lastDrawnRects() const { return _drawnRects; }
    // SDL_RenderGeometry calls made by the last draw.
    unsigned lastDrawCalls() const { return _batch.drawCalls(); }
    // Quads sent to SDL by the last draw.
    unsigned lastQuads() const { return _batch.quads(); }
    // Quads the last draw copied from composites.
    unsigned lastCopiedQuads() const { return _copiedQuads; }
    // Quads the last draw's walk took from the frame before, their subtrees unchanged.
    size_t lastTakenQuads() const { return _takenQuads; }
    // Decodes, on a thread, the sheets of every sprite frame known now, before they are drawn;
    // each drawing after makes the texture of one that is ready.
    void decodeSheetsAhead();

private:
    // How a quad may be copied from a composite: not at all, made alone (an opaque picture)
    // or made over the colour of the fill beneath it.
    enum class Composite { NONE, ALONE, OVER_BASE };
    struct Quad {
        SDL_Texture* texture;
        SDL_Vertex corners[4];
        size_t region;  // index in _regions
        bool opaque;    // every pixel it draws is fully opaque
        bool hidden;
        SDL_Rect touched;    // the pixels it draws, as exactly as they are known
        bool sheet = false;  // the texture is a sprite sheet's
        Composite composite = Composite::NONE;
        SDL_Color base{};                   // for OVER_BASE
        SDL_Texture* copiedFrom = nullptr;  // the composite it is drawn from in this drawing
    };

    // Collects the quads of the frame under root, and the output's geometry.
    void collect(Node* root);
    bool drawChanges();
    // Draws the whole picture; keeps the pixels of the first `backdrop` quads as the backdrop.
    void drawWhole(size_t backdrop);
    bool firstQuadPaintsViewport() const;
    // The pixels where the frame differs from the shown picture; false when they are too many
    // to be worth drawing apart.
    bool findDamage();
    void drawDamage();
    void addDamage(SDL_Rect rect);
    void joinCheapestPair();
    bool widenDamageOverPictures(size_t first);
    size_t backdropQuads() const;
    size_t backdropToKeep() const;
    void keepBackdrop(size_t count);
    bool backdropStillShown() const;
    Uint32 backdropFormat() const;
    bool fillCovers(const SDL_Rect& damage) const;
    static bool sameQuad(const Quad& a, const Quad& b);
    static bool isResampled(const Quad& quad);
    bool sameSettingsAsShown() const;
    // Paints the output outside the viewport in the letterbox colour.
    void fillLetterbox(const SDL_Rect& output, const SDL_Rect& viewport, const Color3B& color);
    // Collects the quads of node's subtree; `toPixels`: the node's transform to output pixels.
    void visit(Node* node, const AffineTransform& toPixels);
    void walk(Node* node, const AffineTransform& toPixels);
    // Takes the subtree's quads of the frame before again; false when they may have changed.
    bool takeUnchanged(const Node& node, const SubtreeCache::Input& input);
    void drawNode(Node* node, const AffineTransform& toPixels);
    void drawSprite(const Sprite& sprite, const AffineTransform& toPixels);
    void drawPlaceholder(const Sprite& sprite, const AffineTransform& toPixels);
    void drawLabel(const Label& label, const AffineTransform& toPixels);
    void drawLayerColor(const LayerColor& layer, const AffineTransform& toPixels);
    // Quad over rect (node points) with texture coordinates for its corners (bottom left,
    // bottom right, top left, top right). `opaquePicture`: the texture's pixels under the quad
    // (or, with no texture, the colour) have alpha 255.
    void addQuad(SDL_Texture* texture, const AffineTransform& toPixels, const Rect& rect, const SDL_FPoint (&uv)[4],
                 SDL_Color color, bool opaquePicture);
    // Adds the quad to the frame, cut to the current clip; skipped when fully transparent or
    // outside.
    void addClipped(SDL_Texture* texture, SDL_Vertex (&corners)[4], bool opaquePicture);
    void hideCoveredQuads();
    void findComposites();
    // Asks the composites for every quad that may be copied from one (making those asked for
    // in the drawing before), before the damage is known: a copy cut by a clip leaves the
    // pixels of the whole copy, so damage need not grow over it.
    void takeComposites();
    // The colour of an opaque fill under all of box with nothing drawn between them and quad
    // `index`; false when the pixels there are not known to be one colour.
    bool findBase(size_t index, const SDL_Rect& box, SDL_Color& base) const;
    void drawQuads(size_t first, size_t end);
    void addToBatch(const Quad& quad);
    // False (nothing pushed) when the view rectangle is empty or outside the current clip.
    bool pushClip(const ScrollView& view, const AffineTransform& toPixels);
    void popClip();

    SDL_Renderer* _renderer;
    bool _reference;
    bool _keepsPicture;      // the output keeps its pixels between frames
    bool _softwareRenderer;  // SDL's software renderer: composites, backdrops, resampling
    Uint32 _outputFormat;
    bool _makesComposites;
    TextureCache _textures;
    TextTextureCache _texts;
    GeometryBatch _batch;
    CompositeCache _composites;
    float _contentScale = 1;
    float _textScale = 1;  // pixels per point of label pictures
    std::vector<Quad> _quads;
    // The quads as the last walk collected them, and where each subtree's lie.
    std::vector<Quad> _collectedBefore;
    SubtreeCache _subtrees;
    unsigned _labelsDrawn = 0;
    size_t _takenQuads = 0;
    QuadGrid _below;  // the frame's quads by place, for findBase
    // The clip rectangles of the frame in pixels; the first one is the whole output.
    std::vector<SDL_Rect> _regions;
    // Indices in _regions of the clips around the node being visited, innermost last.
    std::vector<size_t> _clips;
    // The displayed colour and opacity of the node being visited, worked out down the tree.
    SDL_Color _color{};
    SDL_Rect _output{}, _viewport{};
    Color3B _letterbox;
    // The picture on the output: what the last draw drew.
    bool _shownValid = false;
    std::vector<Quad> _shownQuads;
    std::vector<SDL_Rect> _shownRegions;
    SDL_Rect _shownOutput{}, _shownViewport{};
    Color3B _shownLetterbox;
    float _shownTextScale = 0;
    // Where this frame differs from the shown picture, in output pixels.
    std::vector<SDL_Rect> _damage;
    long _drawnPixels = 0;
    unsigned _copiedQuads = 0;
    std::vector<SDL_Rect> _drawnRects;
    // The viewport as the backdrop quads alone leave it (output pixels), and those quads.
    SDL_Texture* _backdrop = nullptr;
    std::vector<Quad> _backdropQuads;
    // Leading quads equal to the shown picture's in this drawing and in the one before.
    size_t _unchangedHead = 0, _previousUnchangedHead = 0;
};

}  // namespace engine
