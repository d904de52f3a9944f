#include "engine/render/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/runtime/Director.h"
#include "engine/runtime/View.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Node.h"
#include "engine/scene/ScrollView.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"

namespace engine {

namespace {

// Side in points of the placeholder drawn for a sprite with no content size.
constexpr float PLACEHOLDER_SIDE = 16;
constexpr SDL_Color PLACEHOLDER_FILL{255, 0, 255, 255};
constexpr SDL_Color PLACEHOLDER_CROSS{255, 255, 255, 255};
constexpr SDL_FPoint NO_UV[4] = {};

SDL_Color displayedColor(const Node& node) {
    Color3B color = node.getDisplayedColor();
    return SDL_Color{color.r, color.g, color.b, node.getDisplayedOpacity()};
}

SDL_FPoint toFPoint(const Vec2& point) {
    return SDL_FPoint{point.x, point.y};
}

// Texture pixel coordinates of the picture's corners (bottom left, bottom right, top left,
// top right). A rotated picture is stored turned 90 degrees clockwise: its bottom edge runs
// down the left side of the stored rectangle.
void frameCorners(const SpriteFrame& frame, SDL_FPoint (&uv)[4]) {
    const Rect& r = frame.getRectInPixels();
    float x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
    if (frame.isRotated()) {
        uv[0] = {x, y};
        uv[1] = {x, y + w};
        uv[2] = {x + h, y};
        uv[3] = {x + h, y + w};
    } else {
        uv[0] = {x, y + h};
        uv[1] = {x + w, y + h};
        uv[2] = {x, y};
        uv[3] = {x + w, y};
    }
}

// Perpendicular to the line from `from` to `to`, half of `width` long: the sides of a bar on it.
Vec2 perpendicular(const Vec2& from, const Vec2& to, float width) {
    Vec2 along = to - from;
    float length = along.length();
    if (length == 0) return Vec2::ZERO;
    return Vec2(-along.y, along.x) * (width / 2 / length);
}

// Narrows [low, high], the range of p for which origin + p * along lies within [min, max].
void clipRange(float origin, float along, float min, float max, float& low, float& high) {
    float first = (min - origin) / along, second = (max - origin) / along;
    if (first > second) std::swap(first, second);
    low = std::max(low, first);
    high = std::min(high, second);
}

SDL_Vertex pointOfQuad(const SDL_Vertex (&quad)[4], float s, float t) {
    auto at = [s, t](SDL_FPoint origin, SDL_FPoint sEnd, SDL_FPoint tEnd) {
        return SDL_FPoint{origin.x + s * (sEnd.x - origin.x) + t * (tEnd.x - origin.x),
                          origin.y + s * (sEnd.y - origin.y) + t * (tEnd.y - origin.y)};
    };
    return SDL_Vertex{at(quad[0].position, quad[1].position, quad[2].position), quad[0].color,
                      at(quad[0].tex_coord, quad[1].tex_coord, quad[2].tex_coord)};
}

// Cuts a quad down to the part inside bounds, so that the rasteriser never walks pixels that
// cannot show (the map's background is many screens tall). False when nothing is left.
// Turned quads are only culled; SDL clips their pixels.
bool clipQuad(SDL_Vertex (&quad)[4], const SDL_FRect& bounds) {
    float left = quad[0].position.x, right = left, top = quad[0].position.y, bottom = top;
    for (const SDL_Vertex& corner : quad) {
        left = std::min(left, corner.position.x);
        right = std::max(right, corner.position.x);
        top = std::min(top, corner.position.y);
        bottom = std::max(bottom, corner.position.y);
    }
    float boundsRight = bounds.x + bounds.w, boundsBottom = bounds.y + bounds.h;
    if (left >= boundsRight || right <= bounds.x || top >= boundsBottom || bottom <= bounds.y) return false;
    if (left >= bounds.x && right <= boundsRight && top >= bounds.y && bottom <= boundsBottom) return true;

    SDL_FPoint origin = quad[0].position;
    SDL_FPoint sEdge{quad[1].position.x - origin.x, quad[1].position.y - origin.y};
    SDL_FPoint tEdge{quad[2].position.x - origin.x, quad[2].position.y - origin.y};
    bool axisAligned = (sEdge.y == 0 && tEdge.x == 0) || (sEdge.x == 0 && tEdge.y == 0);
    if (!axisAligned) return true;
    float s0 = 0, s1 = 1, t0 = 0, t1 = 1;
    if (sEdge.x != 0)
        clipRange(origin.x, sEdge.x, bounds.x, boundsRight, s0, s1);
    else
        clipRange(origin.x, tEdge.x, bounds.x, boundsRight, t0, t1);
    if (sEdge.y != 0)
        clipRange(origin.y, sEdge.y, bounds.y, boundsBottom, s0, s1);
    else
        clipRange(origin.y, tEdge.y, bounds.y, boundsBottom, t0, t1);
    if (s0 >= s1 || t0 >= t1) return false;
    SDL_Vertex clipped[4] = {pointOfQuad(quad, s0, t0), pointOfQuad(quad, s1, t0), pointOfQuad(quad, s0, t1),
                             pointOfQuad(quad, s1, t1)};
    std::copy(clipped, clipped + 4, quad);
    return true;
}

// True when the frame's stored pixels in the sheet are all fully opaque.
bool isOpaqueFrame(TextureCache::Sheet& sheet, const SpriteFrame& frame) {
    const Rect& r = frame.getRectInPixels();
    float width = frame.isRotated() ? r.size.height : r.size.width;
    float height = frame.isRotated() ? r.size.width : r.size.height;
    int left = static_cast<int>(std::floor(r.origin.x)), top = static_cast<int>(std::floor(r.origin.y));
    SDL_Rect area{left, top, static_cast<int>(std::ceil(r.origin.x + width)) - left,
                  static_cast<int>(std::ceil(r.origin.y + height)) - top};
    return sheet.isOpaque(area);
}

bool contains(const SDL_Rect& outer, const SDL_Rect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

// The pixels a quad may touch: its bounding box with a pixel to spare for the rasteriser's
// rounding, cut to its clip.
SDL_Rect pixelsReached(const SDL_Vertex (&quad)[4], const SDL_Rect& clip) {
    float left = quad[0].position.x, right = left, top = quad[0].position.y, bottom = top;
    for (const SDL_Vertex& corner : quad) {
        left = std::min(left, corner.position.x);
        right = std::max(right, corner.position.x);
        top = std::min(top, corner.position.y);
        bottom = std::max(bottom, corner.position.y);
    }
    int x = static_cast<int>(std::floor(left)) - 1, y = static_cast<int>(std::floor(top)) - 1;
    SDL_Rect box{x, y, static_cast<int>(std::ceil(right)) + 1 - x, static_cast<int>(std::ceil(bottom)) + 1 - y};
    SDL_Rect reached{};
    SDL_IntersectRect(&box, &clip, &reached);
    return reached;
}

// Pixels [first, end) that SDL surely fills between two parallel sides at low and high. It
// draws an upright quad as a rectangle copy that rounds the start and the length apart, so
// when a side falls inside a pixel, the pixel next to either side may stay unfilled.
std::pair<int, int> filledSpan(float low, float high) {
    if (low == std::floor(low) && high == std::floor(high)) return {static_cast<int>(low), static_cast<int>(high)};
    return {static_cast<int>(std::ceil(low)), static_cast<int>(std::floor(high)) - 1};
}

// The pixels an upright quad surely fills, cut to its clip; empty for any other quad.
SDL_Rect pixelsFilled(const SDL_Vertex (&quad)[4], const SDL_Rect& clip) {
    const SDL_FPoint &a = quad[0].position, &b = quad[1].position, &c = quad[2].position, &d = quad[3].position;
    bool upright = (a.y == b.y && c.y == d.y && a.x == c.x && b.x == d.x) ||
                   (a.x == b.x && c.x == d.x && a.y == c.y && b.y == d.y);
    if (!upright) return SDL_Rect{};
    auto [left, right] = filledSpan(std::min(a.x, d.x), std::max(a.x, d.x));
    auto [top, bottom] = filledSpan(std::min(a.y, d.y), std::max(a.y, d.y));
    SDL_Rect box{left, top, right - left, bottom - top}, filled{};
    SDL_IntersectRect(&box, &clip, &filled);
    return filled;
}

SDL_Rect toSdlRect(const Rect& rect) {
    return SDL_Rect{static_cast<int>(std::lround(rect.origin.x)), static_cast<int>(std::lround(rect.origin.y)),
                    static_cast<int>(std::lround(rect.size.width)), static_cast<int>(std::lround(rect.size.height))};
}

}  // namespace

SceneRenderer::SceneRenderer(SDL_Renderer* renderer, Drawing drawing)
    : _renderer(renderer),
      _textures(renderer),
      _texts(renderer),
      _batch(renderer, drawing == Drawing::FAST) {}

void SceneRenderer::draw(Node* root) {
    _batch.resetCounts();
    SDL_RenderSetClipRect(_renderer, nullptr);
    SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 255);
    SDL_RenderClear(_renderer);
    if (root) {
        Director* director = Director::getInstance();
        View* view = director->getOpenGLView();
        float scale = view ? view->getScale() : 1.0f;
        _contentScale = director->getContentScaleFactor();
        // Text is drawn at the output's own density when that is finer than the pictures'.
        _textScale = std::max(_contentScale, scale);
        int outputWidth = 0, outputHeight = 0;
        SDL_GetRendererOutputSize(_renderer, &outputWidth, &outputHeight);
        const SDL_Rect output{0, 0, outputWidth, outputHeight};
        const SDL_Rect viewport = view ? toSdlRect(view->getViewport()) : output;
        fillLetterbox(output, viewport, director->getLetterboxColor());
        _quads.clear();
        _regions.assign(1, viewport);
        _clips.assign(1, 0);
        AffineTransform designToPixels{scale, 0, 0, -scale, static_cast<float>(viewport.x),
                                       static_cast<float>(viewport.y + viewport.h)};
        visit(root, designToPixels.concat(root->getNodeToWorldTransform()));
        hideCoveredQuads();
        drawQuads();
    }
    _texts.endFrame();
}

void SceneRenderer::fillLetterbox(const SDL_Rect& output, const SDL_Rect& viewport, const Color3B& color) {
    if (SDL_RectEquals(&output, &viewport)) return;
    SDL_SetRenderDrawColor(_renderer, color.r, color.g, color.b, 255);
    // The bars: above and below, or left and right of the viewport.
    const SDL_Rect bars[] = {
        {0, 0, output.w, viewport.y},
        {0, viewport.y + viewport.h, output.w, output.h - viewport.y - viewport.h},
        {0, viewport.y, viewport.x, viewport.h},
        {viewport.x + viewport.w, viewport.y, output.w - viewport.x - viewport.w, viewport.h},
    };
    for (const SDL_Rect& bar : bars)
        if (bar.w > 0 && bar.h > 0) SDL_RenderFillRect(_renderer, &bar);
}

void SceneRenderer::visit(Node* node, const AffineTransform& toPixels) {
    if (!node->isVisible()) return;
    auto* scrollView = dynamic_cast<ScrollView*>(node);
    if (scrollView && !pushClip(*scrollView, toPixels)) return;
    node->sortAllChildren();
    const std::vector<Node*>& children = node->getChildren();
    size_t next = 0;
    for (; next < children.size() && children[next]->getLocalZOrder() < 0; ++next)
        visit(children[next], toPixels.concat(children[next]->getNodeToParentTransform()));
    drawNode(node, toPixels);
    for (; next < children.size(); ++next)
        visit(children[next], toPixels.concat(children[next]->getNodeToParentTransform()));
    if (scrollView) popClip();
}

void SceneRenderer::drawNode(Node* node, const AffineTransform& toPixels) {
    if (auto* sprite = dynamic_cast<Sprite*>(node))
        drawSprite(*sprite, toPixels);
    else if (auto* label = dynamic_cast<Label*>(node))
        drawLabel(*label, toPixels);
    else if (auto* layer = dynamic_cast<LayerColor*>(node))
        drawLayerColor(*layer, toPixels);
}

void SceneRenderer::drawSprite(const Sprite& sprite, const AffineTransform& toPixels) {
    const SpriteFrame* frame = sprite.getSpriteFrame();
    TextureCache::Sheet* sheet = frame && !frame->isPlaceholder() ? _textures.get(frame->getTexturePath()) : nullptr;
    if (!sheet) {
        drawPlaceholder(sprite, toPixels);
        return;
    }

    // The stored picture inside the untrimmed frame, in points: centred, moved by the offset.
    const Size& content = sprite.getContentSize();
    const Rect& inPixels = frame->getRectInPixels();
    float width = inPixels.size.width / _contentScale, height = inPixels.size.height / _contentScale;
    float x = (content.width - width) / 2 + frame->getOffsetInPixels().x / _contentScale;
    float y = (content.height - height) / 2 + frame->getOffsetInPixels().y / _contentScale;

    SDL_FPoint uv[4];
    frameCorners(*frame, uv);
    if (sprite.isFlippedX()) {
        std::swap(uv[0], uv[1]);
        std::swap(uv[2], uv[3]);
        x = content.width - x - width;
    }
    if (sprite.isFlippedY()) {
        std::swap(uv[0], uv[2]);
        std::swap(uv[1], uv[3]);
        y = content.height - y - height;
    }
    for (SDL_FPoint& corner : uv) {
        corner.x /= static_cast<float>(sheet->width);
        corner.y /= static_cast<float>(sheet->height);
    }
    addQuad(sheet->texture, toPixels, Rect(x, y, width, height), uv, displayedColor(sprite),
            isOpaqueFrame(*sheet, *frame));
}

void SceneRenderer::drawPlaceholder(const Sprite& sprite, const AffineTransform& toPixels) {
    Size size = sprite.getContentSize();
    Rect square(0, 0, size.width, size.height);
    if (size.width <= 0 || size.height <= 0)
        square = Rect((size.width - PLACEHOLDER_SIDE) / 2, (size.height - PLACEHOLDER_SIDE) / 2, PLACEHOLDER_SIDE,
                      PLACEHOLDER_SIDE);
    SDL_Color fill = PLACEHOLDER_FILL, cross = PLACEHOLDER_CROSS;
    fill.a = cross.a = sprite.getDisplayedOpacity();
    addQuad(nullptr, toPixels, square, NO_UV, fill, true);

    float barWidth = std::min(square.size.width, square.size.height) / 8;
    Vec2 corners[2][2] = {{{square.getMinX(), square.getMinY()}, {square.getMaxX(), square.getMaxY()}},
                          {{square.getMinX(), square.getMaxY()}, {square.getMaxX(), square.getMinY()}}};
    for (auto& [from, to] : corners) {
        Vec2 side = perpendicular(from, to, barWidth);
        SDL_Vertex bar[4] = {
            {toFPoint(toPixels.apply(from - side)), cross, {}},
            {toFPoint(toPixels.apply(from + side)), cross, {}},
            {toFPoint(toPixels.apply(to - side)), cross, {}},
            {toFPoint(toPixels.apply(to + side)), cross, {}},
        };
        addClipped(nullptr, bar, true);
    }
}

void SceneRenderer::drawLabel(const Label& label, const AffineTransform& toPixels) {
    SDL_Texture* texture = _texts.get(label, _textScale);
    if (!texture) return;
    int textureWidth = 0, textureHeight = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &textureWidth, &textureHeight);
    // The text at its own pixel size, centred in the label's box.
    float width = textureWidth / _textScale, height = textureHeight / _textScale;
    const Size& content = label.getContentSize();
    constexpr SDL_FPoint whole[4] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
    addQuad(texture, toPixels, Rect((content.width - width) / 2, (content.height - height) / 2, width, height), whole,
            displayedColor(label), false);
}

void SceneRenderer::drawLayerColor(const LayerColor& layer, const AffineTransform& toPixels) {
    const Size& content = layer.getContentSize();
    addQuad(nullptr, toPixels, Rect(0, 0, content.width, content.height), NO_UV, displayedColor(layer), true);
}

void SceneRenderer::addQuad(SDL_Texture* texture, const AffineTransform& toPixels, const Rect& rect,
                            const SDL_FPoint (&uv)[4], SDL_Color color, bool opaquePicture) {
    SDL_Vertex corners[4] = {
        {toFPoint(toPixels.apply(Vec2(rect.getMinX(), rect.getMinY()))), color, uv[0]},
        {toFPoint(toPixels.apply(Vec2(rect.getMaxX(), rect.getMinY()))), color, uv[1]},
        {toFPoint(toPixels.apply(Vec2(rect.getMinX(), rect.getMaxY()))), color, uv[2]},
        {toFPoint(toPixels.apply(Vec2(rect.getMaxX(), rect.getMaxY()))), color, uv[3]},
    };
    addClipped(texture, corners, opaquePicture);
}

void SceneRenderer::addClipped(SDL_Texture* texture, SDL_Vertex (&corners)[4], bool opaquePicture) {
    if (corners[0].color.a == 0) return;
    const SDL_Rect& clip = _regions[_clips.back()];
    SDL_FRect bounds{static_cast<float>(clip.x), static_cast<float>(clip.y), static_cast<float>(clip.w),
                     static_cast<float>(clip.h)};
    if (!clipQuad(corners, bounds)) return;
    bool opaque = opaquePicture && corners[0].color.a == 255;
    Quad& quad = _quads.emplace_back(Quad{texture, {}, _clips.back(), opaque, false});
    std::copy(corners, corners + 4, quad.corners);
}

// Walks the frame from the front: a quad inside the pixels that a later opaque quad fills is
// hidden.
void SceneRenderer::hideCoveredQuads() {
    std::vector<SDL_Rect> covers;
    for (auto quad = _quads.rbegin(); quad != _quads.rend(); ++quad) {
        const SDL_Rect& clip = _regions[quad->region];
        SDL_Rect reached = pixelsReached(quad->corners, clip);
        quad->hidden = std::any_of(covers.begin(), covers.end(),
                                   [&reached](const SDL_Rect& cover) { return contains(cover, reached); });
        if (quad->hidden || !quad->opaque) continue;
        SDL_Rect filled = pixelsFilled(quad->corners, clip);
        if (filled.w > 0 && filled.h > 0) covers.push_back(filled);
    }
}

void SceneRenderer::drawQuads() {
    size_t region = 0;
    for (const Quad& quad : _quads) {
        if (quad.hidden) continue;
        if (quad.region != region) {
            _batch.flush();
            region = quad.region;
            SDL_RenderSetClipRect(_renderer, region == 0 ? nullptr : &_regions[region]);
        }
        _batch.addQuad(quad.texture, quad.corners, quad.opaque);
    }
    _batch.flush();
}

bool SceneRenderer::pushClip(const ScrollView& view, const AffineTransform& toPixels) {
    Rect area = toPixels.apply(Rect(0, 0, view.getViewSize().width, view.getViewSize().height));
    int left = static_cast<int>(std::lround(area.getMinX())), top = static_cast<int>(std::lround(area.getMinY()));
    SDL_Rect clip{left, top, static_cast<int>(std::lround(area.getMaxX())) - left,
                  static_cast<int>(std::lround(area.getMaxY())) - top};
    if (!SDL_IntersectRect(&clip, &_regions[_clips.back()], &clip)) return false;
    _clips.push_back(_regions.size());
    _regions.push_back(clip);
    return true;
}

void SceneRenderer::popClip() { _clips.pop_back(); }

}  // namespace engine
