#pragma once
#include <SDL.h>

#include <vector>

#include "engine/base/AffineTransform.h"
#include "engine/base/Types.h"
#include "engine/render/GeometryBatch.h"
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
// flipped, into the view's viewport; the output around it is letterbox); tint and opacity go into the vertex colours. Children are drawn in (z, arrival)
// order, those with negative z before their parent; invisible subtrees are skipped; a scroll
// view clips its subtree to its view rectangle. The quads of a frame are collected first; those
// that later fully opaque quads hide completely are left out.
class SceneRenderer {
public:
    enum class Drawing {
        FAST,
        // Every quad through SDL_RenderGeometry: the plain drawing that the fast one must
        // match pixel for pixel (the headless runner's check).
        REFERENCE,
    };

    explicit SceneRenderer(SDL_Renderer* renderer, Drawing drawing = Drawing::FAST);

    // Clears the output to black and draws the tree under root.
    void draw(Node* root);
    // SDL_RenderGeometry calls made by the last draw.
    unsigned lastDrawCalls() const { return _batch.drawCalls(); }
    // Quads sent to SDL by the last draw.
    unsigned lastQuads() const { return _batch.quads(); }

private:
    struct Quad {
        SDL_Texture* texture;
        SDL_Vertex corners[4];
        size_t region;  // index in _regions
        bool opaque;    // every pixel it draws is fully opaque
        bool hidden;
    };

    // Paints the output outside the viewport in the letterbox colour.
    void fillLetterbox(const SDL_Rect& output, const SDL_Rect& viewport, const Color3B& color);
    void visit(Node* node, const AffineTransform& toPixels);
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
    void drawQuads();
    // False (nothing pushed) when the view rectangle is empty or outside the current clip.
    bool pushClip(const ScrollView& view, const AffineTransform& toPixels);
    void popClip();

    SDL_Renderer* _renderer;
    TextureCache _textures;
    TextTextureCache _texts;
    GeometryBatch _batch;
    float _contentScale = 1;
    float _textScale = 1;  // pixels per point of label pictures
    std::vector<Quad> _quads;
    // The clip rectangles of the frame in pixels; the first one is the whole output.
    std::vector<SDL_Rect> _regions;
    // Indices in _regions of the clips around the node being visited, innermost last.
    std::vector<size_t> _clips;
};

}  // namespace engine
