#pragma once
#include <SDL.h>

#include <vector>

#include "engine/base/AffineTransform.h"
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
// flipped); tint and opacity go into the vertex colours. Children are drawn in (z, arrival)
// order, those with negative z before their parent; invisible subtrees are skipped; a scroll
// view clips its subtree to its view rectangle.
class SceneRenderer {
public:
    explicit SceneRenderer(SDL_Renderer* renderer);

    // Clears the output to black and draws the tree under root.
    void draw(Node* root);
    // SDL_RenderGeometry calls made by the last draw.
    unsigned lastDrawCalls() const { return _batch.drawCalls(); }

private:
    void visit(Node* node, const AffineTransform& toPixels);
    void drawNode(Node* node, const AffineTransform& toPixels);
    void drawSprite(const Sprite& sprite, const AffineTransform& toPixels);
    void drawPlaceholder(const Sprite& sprite, const AffineTransform& toPixels);
    void drawLabel(const Label& label, const AffineTransform& toPixels);
    void drawLayerColor(const LayerColor& layer, const AffineTransform& toPixels);
    // Quad over rect (node points) with texture coordinates for its corners (bottom left,
    // bottom right, top left, top right).
    void addQuad(SDL_Texture* texture, const AffineTransform& toPixels, const Rect& rect, const SDL_FPoint (&uv)[4],
                 SDL_Color color);
    // Adds the quad to the batch, cut to the current clip; skipped when fully transparent or
    // outside.
    void addClipped(SDL_Texture* texture, SDL_Vertex (&corners)[4]);
    // False (nothing pushed) when the view rectangle is empty or outside the current clip.
    bool pushClip(const ScrollView& view, const AffineTransform& toPixels);
    void popClip();
    void applyClip();

    SDL_Renderer* _renderer;
    TextureCache _textures;
    TextTextureCache _texts;
    GeometryBatch _batch;
    float _contentScale = 1;
    SDL_FRect _output{};
    std::vector<SDL_Rect> _clips;
};

}  // namespace engine
