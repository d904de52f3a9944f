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

}  // namespace

SceneRenderer::SceneRenderer(SDL_Renderer* renderer)
    : _renderer(renderer), _textures(renderer), _texts(renderer), _batch(renderer) {}

void SceneRenderer::draw(Node* root) {
    _batch.resetDrawCalls();
    _clips.clear();
    SDL_RenderSetClipRect(_renderer, nullptr);
    SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 255);
    SDL_RenderClear(_renderer);
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    if (root) {
        Director* director = Director::getInstance();
        View* view = director->getOpenGLView();
        float scale = view ? view->getScale() : 1.0f;
        _contentScale = director->getContentScaleFactor();
        int outputWidth = 0, outputHeight = 0;
        SDL_GetRendererOutputSize(_renderer, &outputWidth, &outputHeight);
        _output = SDL_FRect{0, 0, static_cast<float>(outputWidth), static_cast<float>(outputHeight)};
        AffineTransform designToPixels{scale, 0, 0, -scale, 0, static_cast<float>(outputHeight)};
        visit(root, designToPixels.concat(root->getNodeToWorldTransform()));
    }
    _batch.flush();
    _texts.endFrame();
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
    SDL_Texture* texture = frame && !frame->isPlaceholder() ? _textures.get(frame->getTexturePath()) : nullptr;
    if (!texture) {
        drawPlaceholder(sprite, toPixels);
        return;
    }
    int textureWidth = 0, textureHeight = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &textureWidth, &textureHeight);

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
        corner.x /= static_cast<float>(textureWidth);
        corner.y /= static_cast<float>(textureHeight);
    }
    addQuad(texture, toPixels, Rect(x, y, width, height), uv, displayedColor(sprite));
}

void SceneRenderer::drawPlaceholder(const Sprite& sprite, const AffineTransform& toPixels) {
    Size size = sprite.getContentSize();
    Rect square(0, 0, size.width, size.height);
    if (size.width <= 0 || size.height <= 0)
        square = Rect((size.width - PLACEHOLDER_SIDE) / 2, (size.height - PLACEHOLDER_SIDE) / 2, PLACEHOLDER_SIDE,
                      PLACEHOLDER_SIDE);
    SDL_Color fill = PLACEHOLDER_FILL, cross = PLACEHOLDER_CROSS;
    fill.a = cross.a = sprite.getDisplayedOpacity();
    addQuad(nullptr, toPixels, square, NO_UV, fill);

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
        addClipped(nullptr, bar);
    }
}

void SceneRenderer::drawLabel(const Label& label, const AffineTransform& toPixels) {
    SDL_Texture* texture = _texts.get(label, _contentScale);
    if (!texture) return;
    int textureWidth = 0, textureHeight = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &textureWidth, &textureHeight);
    // The text at its own pixel size, centred in the label's box.
    float width = textureWidth / _contentScale, height = textureHeight / _contentScale;
    const Size& content = label.getContentSize();
    constexpr SDL_FPoint whole[4] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
    addQuad(texture, toPixels, Rect((content.width - width) / 2, (content.height - height) / 2, width, height), whole,
            displayedColor(label));
}

void SceneRenderer::drawLayerColor(const LayerColor& layer, const AffineTransform& toPixels) {
    const Size& content = layer.getContentSize();
    addQuad(nullptr, toPixels, Rect(0, 0, content.width, content.height), NO_UV, displayedColor(layer));
}

void SceneRenderer::addQuad(SDL_Texture* texture, const AffineTransform& toPixels, const Rect& rect,
                            const SDL_FPoint (&uv)[4], SDL_Color color) {
    SDL_Vertex corners[4] = {
        {toFPoint(toPixels.apply(Vec2(rect.getMinX(), rect.getMinY()))), color, uv[0]},
        {toFPoint(toPixels.apply(Vec2(rect.getMaxX(), rect.getMinY()))), color, uv[1]},
        {toFPoint(toPixels.apply(Vec2(rect.getMinX(), rect.getMaxY()))), color, uv[2]},
        {toFPoint(toPixels.apply(Vec2(rect.getMaxX(), rect.getMaxY()))), color, uv[3]},
    };
    addClipped(texture, corners);
}

void SceneRenderer::addClipped(SDL_Texture* texture, SDL_Vertex (&corners)[4]) {
    if (corners[0].color.a == 0) return;
    SDL_FRect bounds = _output;
    if (!_clips.empty()) {
        const SDL_Rect& clip = _clips.back();
        bounds = SDL_FRect{static_cast<float>(clip.x), static_cast<float>(clip.y), static_cast<float>(clip.w),
                           static_cast<float>(clip.h)};
    }
    if (clipQuad(corners, bounds)) _batch.addQuad(texture, corners);
}

bool SceneRenderer::pushClip(const ScrollView& view, const AffineTransform& toPixels) {
    Rect area = toPixels.apply(Rect(0, 0, view.getViewSize().width, view.getViewSize().height));
    int left = static_cast<int>(std::lround(area.getMinX())), top = static_cast<int>(std::lround(area.getMinY()));
    SDL_Rect clip{left, top, static_cast<int>(std::lround(area.getMaxX())) - left,
                  static_cast<int>(std::lround(area.getMaxY())) - top};
    if (!_clips.empty() && !SDL_IntersectRect(&clip, &_clips.back(), &clip)) return false;
    if (clip.w <= 0 || clip.h <= 0) return false;
    _clips.push_back(clip);
    applyClip();
    return true;
}

void SceneRenderer::popClip() {
    _clips.pop_back();
    applyClip();
}

void SceneRenderer::applyClip() {
    _batch.flush();
    SDL_RenderSetClipRect(_renderer, _clips.empty() ? nullptr : &_clips.back());
}

}  // namespace engine
