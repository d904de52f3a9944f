#include "engine/render/SceneRenderer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "engine/runtime/Director.h"
#include "engine/runtime/View.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Node.h"
#include "engine/scene/ScrollView.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"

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

// The node's displayed colour and opacity from its parent's, as Node works them out up the tree.
SDL_Color displayedOver(const Node& node, const SDL_Color& parent) {
    const Color3B& own = node.getColor();
    return SDL_Color{static_cast<uint8_t>(own.r * parent.r / 255u), static_cast<uint8_t>(own.g * parent.g / 255u),
                     static_cast<uint8_t>(own.b * parent.b / 255u),
                     static_cast<uint8_t>(node.getOpacity() * static_cast<unsigned>(parent.a) / 255u)};
}

SDL_FPoint toFPoint(const Vec2& point) { return SDL_FPoint{point.x, point.y}; }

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

bool isUpright(const SDL_Vertex (&quad)[4]) {
    const SDL_FPoint &a = quad[0].position, &b = quad[1].position, &c = quad[2].position, &d = quad[3].position;
    return (a.y == b.y && c.y == d.y && a.x == c.x && b.x == d.x) ||
           (a.x == b.x && c.x == d.x && a.y == c.y && b.y == d.y);
}

// SDL's software renderer draws an upright quad as a rectangle copy that rounds its start and
// its length apart, so two quads meeting inside a pixel may leave that pixel unfilled between
// them. An upright quad's sides are put on whole pixels instead: sides that meet or overlap
// still do after rounding.
void snapToPixels(SDL_Vertex (&quad)[4]) {
    if (!isUpright(quad)) return;
    for (SDL_Vertex& corner : quad) corner.position = {std::round(corner.position.x), std::round(corner.position.y)};
}

// The pixels an upright quad fills (its sides are on whole pixels), cut to its clip; empty for
// any other quad.
SDL_Rect pixelsFilled(const SDL_Vertex (&quad)[4], const SDL_Rect& clip) {
    if (!isUpright(quad)) return SDL_Rect{};
    const SDL_FPoint &a = quad[0].position, &d = quad[3].position;
    int left = static_cast<int>(std::min(a.x, d.x)), top = static_cast<int>(std::min(a.y, d.y));
    SDL_Rect box{left, top, static_cast<int>(std::max(a.x, d.x)) - left, static_cast<int>(std::max(a.y, d.y)) - top};
    SDL_Rect filled{};
    SDL_IntersectRect(&box, &clip, &filled);
    return filled;
}

// An upright quad with its texture the right way up (neither turned nor flipped): SDL's
// software renderer draws it as a copy of one rectangle of the texture.
bool isPlainCopy(const SDL_Vertex (&quad)[4]) {
    const SDL_Vertex &bottomLeft = quad[0], &bottomRight = quad[1], &topLeft = quad[2], &topRight = quad[3];
    auto sameCorner = [](const SDL_FPoint& a, const SDL_FPoint& b) { return a.x == b.x && a.y == b.y; };
    bool placed = bottomLeft.position.x == topLeft.position.x && bottomLeft.position.y == bottomRight.position.y &&
                  sameCorner(topRight.position, {bottomRight.position.x, topLeft.position.y}) &&
                  topLeft.position.x < bottomRight.position.x && topLeft.position.y < bottomRight.position.y;
    bool textured = bottomLeft.tex_coord.x == topLeft.tex_coord.x &&
                    bottomLeft.tex_coord.y == bottomRight.tex_coord.y &&
                    sameCorner(topRight.tex_coord, {bottomRight.tex_coord.x, topLeft.tex_coord.y}) &&
                    topLeft.tex_coord.x < bottomRight.tex_coord.x && topLeft.tex_coord.y < bottomRight.tex_coord.y;
    return placed && textured;
}

// The pixels a quad draws, as exactly as they are known: the rectangle of a plain fill or copy,
// else what it may reach.
SDL_Rect pixelsTouched(SDL_Texture* texture, const SDL_Vertex (&quad)[4], const SDL_Rect& clip) {
    bool exact = texture ? isPlainCopy(quad) : isUpright(quad);
    return exact ? pixelsFilled(quad, clip) : pixelsReached(quad, clip);
}

Uint32 formatOf(SDL_Renderer* renderer, Uint32 outputFormat) {
    if (outputFormat != SDL_PIXELFORMAT_UNKNOWN) return outputFormat;
    SDL_Window* window = renderer ? SDL_RenderGetWindow(renderer) : nullptr;
    return window ? SDL_GetWindowPixelFormat(window) : static_cast<Uint32>(SDL_PIXELFORMAT_UNKNOWN);
}

SDL_Rect toSdlRect(const Rect& rect) {
    return SDL_Rect{static_cast<int>(std::lround(rect.origin.x)), static_cast<int>(std::lround(rect.origin.y)),
                    static_cast<int>(std::lround(rect.size.width)), static_cast<int>(std::lround(rect.size.height))};
}

// Damage rectangles kept apart; beyond this the two that cost least to join are joined.
constexpr size_t MAX_DAMAGE_RECTS = 32;
// What drawing one damaged rectangle costs beyond its pixels (a walk over the frame's quads, a
// fill or copy and the calls around them), in pixels.
constexpr long DAMAGE_RECT_COST = 4096;

bool sameVertex(const SDL_Vertex& a, const SDL_Vertex& b) {
    return a.position.x == b.position.x && a.position.y == b.position.y && a.color.r == b.color.r &&
           a.color.g == b.color.g && a.color.b == b.color.b && a.color.a == b.color.a &&
           a.tex_coord.x == b.tex_coord.x && a.tex_coord.y == b.tex_coord.y;
}

long area(const SDL_Rect& rect) { return static_cast<long>(rect.w) * rect.h; }

// Pixels that drawing a and b as one rectangle would add to drawing them apart; below zero
// when joining them saves work (they overlap, or the rectangle of both is little more).
long costOfJoining(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect both{};
    SDL_UnionRect(&a, &b, &both);
    return area(both) - area(a) - area(b) - DAMAGE_RECT_COST;
}

}  // namespace

SceneRenderer::SceneRenderer(SDL_Renderer* renderer, PictureKeeping keeping, Drawing drawing, Uint32 outputFormat)
    : _renderer(renderer),
      _reference(drawing == Drawing::REFERENCE),
      _keepsPicture(!_reference && keeping == PictureKeeping::KEPT),
      _softwareRenderer(isSoftwareRenderer(renderer)),
      _outputFormat(formatOf(renderer, outputFormat)),
      _makesComposites(_keepsPicture && _softwareRenderer && CompositeCache::worksFor(renderer, _outputFormat)),
      _textures(renderer),
      _texts(renderer),
      _batch(renderer, !_reference),
      _composites(renderer, _outputFormat) {}

bool SceneRenderer::sameQuad(const Quad& a, const Quad& b) {
    return a.texture == b.texture && a.region == b.region && a.opaque == b.opaque && a.hidden == b.hidden &&
           std::equal(std::begin(a.corners), std::end(a.corners), std::begin(b.corners), sameVertex);
}

SceneRenderer::~SceneRenderer() {
    if (_backdrop) SDL_DestroyTexture(_backdrop);
}

void SceneRenderer::decodeSheetsAhead() {
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    std::vector<std::string> sheets;
    for (const std::string& name : frames->getSpriteFrameNames()) {
        const std::string& path = frames->getSpriteFrameByName(name)->getTexturePath();
        if (!path.empty() && std::find(sheets.begin(), sheets.end(), path) == sheets.end()) sheets.push_back(path);
    }
    _textures.decodeAhead(std::move(sheets));
}

bool SceneRenderer::draw(Node* root) {
    _batch.resetCounts();
    _copiedQuads = 0;
    collect(root);
    if (_makesComposites) {
        findComposites();
        takeComposites();
    }
    bool drew = true;
    if (_reference || !_shownValid || !sameSettingsAsShown() || !_keepsPicture) {
        _unchangedHead = 0;
        drawWhole(backdropQuads());
    } else {
        drew = drawChanges();
    }
    if (drew) {
        _shownValid = true;
        _shownQuads.swap(_quads);
        _shownRegions.swap(_regions);
        _shownOutput = _output;
        _shownViewport = _viewport;
        _shownLetterbox = _letterbox;
        _shownTextScale = _textScale;
        _composites.endDrawing();
    }
    _texts.endFrame();
    _textures.makeDecodedTexture();
    return drew;
}

// Draws where the frame differs from the shown picture; false when nowhere.
bool SceneRenderer::drawChanges() {
    const bool few = findDamage();
    const size_t backdrop = _damage.empty() ? 0 : backdropToKeep();
    if (backdrop > 0) {
        drawWhole(backdrop);
    } else if (!few && backdropStillShown()) {
        _damage.assign(1, _viewport);
        drawDamage();
    } else if (!few) {
        drawWhole(backdropQuads());
    } else if (_damage.empty()) {
        _drawnPixels = 0;
        _drawnRects.clear();
        return false;
    } else {
        drawDamage();
    }
    return true;
}

void SceneRenderer::collect(Node* root) {
    int outputWidth = 0, outputHeight = 0;
    SDL_GetRendererOutputSize(_renderer, &outputWidth, &outputHeight);
    _output = SDL_Rect{0, 0, outputWidth, outputHeight};
    _viewport = _output;
    _quads.clear();
    _takenQuads = 0;
    _regions.assign(1, _output);
    if (!root) return;
    Director* director = Director::getInstance();
    View* view = director->getOpenGLView();
    float scale = view ? view->getScale() : 1.0f;
    _contentScale = director->getContentScaleFactor();
    // Text is drawn at the output's own density when that is finer than the pictures'.
    _textScale = std::max(_contentScale, scale);
    if (view) _viewport = toSdlRect(view->getViewport());
    _letterbox = director->getLetterboxColor();
    _regions.assign(1, _viewport);
    _clips.assign(1, 0);
    AffineTransform designToPixels{
        scale, 0, 0, -scale, static_cast<float>(_viewport.x), static_cast<float>(_viewport.y + _viewport.h)};
    _color = root->getParent() ? displayedColor(*root->getParent()) : SDL_Color{255, 255, 255, 255};
    _subtrees.startFrame(Node::latestPictureRevision());
    visit(root, designToPixels.concat(root->getNodeToWorldTransform()));
    _collectedBefore = _quads;
    hideCoveredQuads();
}

void SceneRenderer::drawWhole(size_t backdrop) {
    SDL_RenderSetClipRect(_renderer, nullptr);
    if (!_keepsPicture || !_softwareRenderer || !firstQuadPaintsViewport()) {
        SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 255);
        SDL_RenderClear(_renderer);
    }
    fillLetterbox(_output, _viewport, _letterbox);
    drawQuads(0, backdrop);
    keepBackdrop(backdrop);
    drawQuads(backdrop, _quads.size());
    _drawnPixels = area(_output);
    _drawnRects.assign(1, _output);
}

// True when the first quad drawn is opaque and paints every pixel of the viewport: a clear
// before it would be painted over. (A GPU's output is cleared all the same.)
bool SceneRenderer::firstQuadPaintsViewport() const {
    auto first = std::find_if(_quads.begin(), _quads.end(), [](const Quad& quad) { return !quad.hidden; });
    if (first == _quads.end() || !first->opaque || !isUpright(first->corners)) return false;
    bool exact = !first->texture || isPlainCopy(first->corners);
    return exact && contains(first->touched, _viewport);
}

// The leading quads of pictures that each reach over half of the viewport: the backdrop the
// rest of the frame is drawn on. Kept on a software renderer only, whose pixels read back at
// once (a GPU's would wait for all its work) and whose clip resamples a stretched picture.
size_t SceneRenderer::backdropQuads() const {
    if (!_keepsPicture || !_softwareRenderer) return 0;
    size_t count = 0;
    while (count < _quads.size() && _quads[count].texture &&
           area(pixelsReached(_quads[count].corners, _regions[_quads[count].region])) * 2 > area(_viewport))
        ++count;
    return count;
}

// A new backdrop worth keeping, in quads; 0 when the kept one serves. Over a still background, a
// layer that changes drawing after drawing (a dialog sliding or fading in, its dim) is drawn on
// the background's kept pixels, so that its frames cost what the layer costs. The background is
// what stayed the same in this drawing and the last one: up to the changing quad when that
// quad is large (a layer), else up to the last large quad before it.
size_t SceneRenderer::backdropToKeep() const {
    if (!_keepsPicture || !_softwareRenderer) return 0;
    const size_t pictures = backdropQuads();
    const size_t kept = backdropStillShown() ? _backdropQuads.size() : 0;
    auto large = [this](const Quad& quad) {
        return area(pixelsReached(quad.corners, _regions[quad.region])) * 2 > area(_viewport);
    };
    size_t count = std::min(_unchangedHead, _previousUnchangedHead);
    if (count < _quads.size() && !large(_quads[count]))
        while (count > 0 && !large(_quads[count - 1])) --count;
    count = std::max(count, pictures);
    // A backdrop of the plain background fill alone saves nothing over filling it.
    if (count == 1 && !_quads[0].texture) count = 0;
    return count > kept ? count : 0;
}

// Keeps the viewport's pixels as the first `count` quads leave them, so that damage over an
// unchanged backdrop starts from a copy instead of drawing (and resampling) it again.
void SceneRenderer::keepBackdrop(size_t count) {
    _backdropQuads.assign(_quads.begin(), _quads.begin() + static_cast<long>(count));
    if (count == 0) return;
    if (_backdrop) {
        int width = 0, height = 0;
        SDL_QueryTexture(_backdrop, nullptr, nullptr, &width, &height);
        if (width != _viewport.w || height != _viewport.h) {
            SDL_DestroyTexture(_backdrop);
            _backdrop = nullptr;
        }
    }
    if (!_backdrop)
        _backdrop =
            SDL_CreateTexture(_renderer, backdropFormat(), SDL_TEXTUREACCESS_STREAMING, _viewport.w, _viewport.h);
    void* pixels = nullptr;
    int pitch = 0;
    _batch.flush();
    if (!_backdrop || SDL_LockTexture(_backdrop, nullptr, &pixels, &pitch) != 0) {
        _backdropQuads.clear();
        return;
    }
    bool read = SDL_RenderReadPixels(_renderer, &_viewport, backdropFormat(), pixels, pitch) == 0;
    SDL_UnlockTexture(_backdrop);
    if (!read) _backdropQuads.clear();
    SDL_SetTextureBlendMode(_backdrop, SDL_BLENDMODE_NONE);
}

// The backdrop is opaque: kept in the output's format where composites can be, its copy under
// the damage copies rows without converting each pixel.
Uint32 SceneRenderer::backdropFormat() const {
    return _makesComposites ? _outputFormat : static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888);
}

// True while the frame begins with the quads of the kept backdrop.
bool SceneRenderer::backdropStillShown() const {
    return !_backdropQuads.empty() && _backdropQuads.size() <= _quads.size() &&
           std::equal(_backdropQuads.begin(), _backdropQuads.end(), _quads.begin(), sameQuad);
}

bool SceneRenderer::sameSettingsAsShown() const {
    return SDL_RectEquals(&_output, &_shownOutput) && SDL_RectEquals(&_viewport, &_shownViewport) &&
           _letterbox == _shownLetterbox && _textScale == _shownTextScale && _regions.size() == _shownRegions.size() &&
           std::equal(_regions.begin(), _regions.end(), _shownRegions.begin(),
                      [](const SDL_Rect& a, const SDL_Rect& b) { return SDL_RectEquals(&a, &b); });
}

// Compares the frame with the shown picture, both in drawing order: past the quads they begin
// and end with alike, every quad damages the pixels it reaches (before, or now). When both have
// as many quads (things moved, none came or went), only the quads that differ from the one in
// their place damage: the others leave the same pixels wherever nothing changed.
bool SceneRenderer::findDamage() {
    _damage.clear();
    auto same = sameQuad;
    const size_t shortest = std::min(_quads.size(), _shownQuads.size());
    size_t head = 0, tail = 0;
    while (head < shortest && same(_quads[head], _shownQuads[head])) ++head;
    _previousUnchangedHead = _unchangedHead;
    _unchangedHead = head;
    while (tail < shortest - head && same(_quads[_quads.size() - 1 - tail], _shownQuads[_shownQuads.size() - 1 - tail]))
        ++tail;
    const bool inPlace = _quads.size() == _shownQuads.size();
    for (size_t i = head; i + tail < _shownQuads.size(); ++i)
        if (!_shownQuads[i].hidden && !(inPlace && same(_quads[i], _shownQuads[i])))
            addDamage(pixelsReached(_shownQuads[i].corners, _shownRegions[_shownQuads[i].region]));
    for (size_t i = head; i + tail < _quads.size(); ++i)
        if (!_quads[i].hidden && !(inPlace && same(_quads[i], _shownQuads[i])))
            addDamage(pixelsReached(_quads[i].corners, _regions[_quads[i].region]));
    const size_t first = backdropStillShown() ? _backdropQuads.size() : 0;
    while (_softwareRenderer && widenDamageOverPictures(first)) {
    }
    long cost = 0;
    for (const SDL_Rect& rect : _damage) cost += area(rect) + DAMAGE_RECT_COST;
    return cost < area(_output);
}

// SDL's software renderer resamples a picture cut by a clip differently from the whole picture
// (a GPU's clip only masks pixels): a damaged rectangle that reaches into such a picture grows
// over all of it, unless the picture is copied from a composite. True when one grew.
bool SceneRenderer::widenDamageOverPictures(size_t first) {
    for (size_t i = first; i < _quads.size(); ++i) {
        const Quad& quad = _quads[i];
        if (quad.hidden || quad.copiedFrom || !isResampled(quad)) continue;
        SDL_Rect reached = pixelsReached(quad.corners, _regions[quad.region]);
        for (size_t d = 0; d < _damage.size(); ++d) {
            SDL_Rect damage = _damage[d];
            if (SDL_HasIntersection(&reached, &damage) && !contains(damage, reached)) {
                _damage.erase(_damage.begin() + static_cast<long>(d));
                SDL_UnionRect(&damage, &reached, &damage);
                addDamage(damage);
                return true;
            }
        }
    }
    return false;
}

// An upright picture drawn at another size than its texture's: SDL scales it as a blit.
bool SceneRenderer::isResampled(const Quad& quad) {
    if (!quad.texture) return false;
    const SDL_Vertex &a = quad.corners[0], &d = quad.corners[3];
    const SDL_Vertex &b = quad.corners[1], &c = quad.corners[2];
    bool upright = (a.position.y == b.position.y && a.position.x == c.position.x) ||
                   (a.position.x == b.position.x && a.position.y == c.position.y);
    if (!upright) return false;
    int width = 0, height = 0;
    SDL_QueryTexture(quad.texture, nullptr, nullptr, &width, &height);
    float across = std::abs(d.position.x - a.position.x), down = std::abs(d.position.y - a.position.y);
    float textureAcross = std::abs(d.tex_coord.x - a.tex_coord.x) * width;
    float textureDown = std::abs(d.tex_coord.y - a.tex_coord.y) * height;
    bool turned = a.position.y == b.position.y ? a.tex_coord.y != b.tex_coord.y : a.tex_coord.x != b.tex_coord.x;
    if (turned) std::swap(textureAcross, textureDown);
    return across != textureAcross || down != textureDown;
}

// Adds the rectangle, joined with those it pays to join; when too many remain apart, the two
// that cost least to join are joined until few enough do.
void SceneRenderer::addDamage(SDL_Rect rect) {
    if (rect.w <= 0 || rect.h <= 0) return;
    for (size_t i = 0; i < _damage.size();) {
        if (contains(_damage[i], rect)) return;
        if (costOfJoining(rect, _damage[i]) <= 0) {
            SDL_UnionRect(&rect, &_damage[i], &rect);
            _damage.erase(_damage.begin() + static_cast<long>(i));
            i = 0;
        } else {
            ++i;
        }
    }
    _damage.push_back(rect);
    while (_damage.size() > MAX_DAMAGE_RECTS) joinCheapestPair();
}

void SceneRenderer::joinCheapestPair() {
    size_t first = 0, second = 1;
    long cheapest = LONG_MAX;
    for (size_t i = 0; i < _damage.size(); ++i)
        for (size_t j = i + 1; j < _damage.size(); ++j)
            if (long cost = costOfJoining(_damage[i], _damage[j]); cost < cheapest) {
                cheapest = cost;
                first = i;
                second = j;
            }
    SDL_Rect both{};
    SDL_UnionRect(&_damage[first], &_damage[second], &both);
    _damage.erase(_damage.begin() + static_cast<long>(second));
    _damage.erase(_damage.begin() + static_cast<long>(first));
    addDamage(both);
}

// Each damaged rectangle is copied from the backdrop or painted black (unless its first quad is
// a fill over all of it) and then every quad that reaches into it is drawn again, in order,
// clipped to it: the pixels come out as a whole drawing would make them.
void SceneRenderer::drawDamage() {
    _drawnPixels = 0;
    _drawnRects = _damage;
    const size_t first = backdropStillShown() ? _backdropQuads.size() : 0;
    for (const SDL_Rect& damage : _damage) {
        _drawnPixels += area(damage);
        SDL_RenderSetClipRect(_renderer, &damage);
        if (first > 0) {
            SDL_Rect part{damage.x - _viewport.x, damage.y - _viewport.y, damage.w, damage.h};
            SDL_RenderCopy(_renderer, _backdrop, &part, &damage);
        } else if (!fillCovers(damage)) {
            SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 255);
            SDL_RenderFillRect(_renderer, &damage);
        }
        size_t region = SIZE_MAX;
        for (size_t i = first; i < _quads.size(); ++i) {
            const Quad& quad = _quads[i];
            if (quad.hidden) continue;
            SDL_Rect reached = pixelsReached(quad.corners, _regions[quad.region]);
            if (!SDL_HasIntersection(&reached, &damage)) continue;
            if (quad.region != region) {
                _batch.flush();
                region = quad.region;
                SDL_Rect clip{};
                SDL_IntersectRect(&damage, &_regions[region], &clip);
                SDL_RenderSetClipRect(_renderer, &clip);
            }
            addToBatch(quad);
        }
        _batch.flush();
    }
}

// True when the first quad drawn into damage is a plain opaque fill over all of it: black
// beneath it would be painted over.
bool SceneRenderer::fillCovers(const SDL_Rect& damage) const {
    for (const Quad& quad : _quads) {
        if (quad.hidden) continue;
        SDL_Rect reached = pixelsReached(quad.corners, _regions[quad.region]);
        if (!SDL_HasIntersection(&reached, &damage)) continue;
        return !quad.texture && quad.opaque && isUpright(quad.corners) && contains(quad.touched, damage);
    }
    return false;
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

// A subtree whose quads still hold is taken whole; one with a clip or text of its own is walked
// every frame: its clips are numbered anew and its label pictures stay kept only while drawn.
void SceneRenderer::visit(Node* node, const AffineTransform& toPixels) {
    if (!node->isVisible()) return;
    const SubtreeCache::Input input{toPixels, _color, _clips.back(), _regions[_clips.back()]};
    if (takeUnchanged(*node, input)) return;
    _subtrees.open(node, input, _quads.size());
    const size_t regions = _regions.size();
    const unsigned labels = _labelsDrawn;
    walk(node, toPixels);
    _subtrees.close(_quads.size(), !_reference && _regions.size() == regions && _labelsDrawn == labels);
}

bool SceneRenderer::takeUnchanged(const Node& node, const SubtreeCache::Input& input) {
    std::optional<SubtreeCache::Range> before =
        _subtrees.takeUnchanged(&node, node.pictureRevision(), input, _quads.size());
    if (!before) return false;
    auto first = _collectedBefore.begin() + static_cast<long>(before->first);
    _quads.insert(_quads.end(), first, first + static_cast<long>(before->count));
    _takenQuads += before->count;
    return true;
}

void SceneRenderer::walk(Node* node, const AffineTransform& toPixels) {
    auto* scrollView = dynamic_cast<ScrollView*>(node);
    if (scrollView && !pushClip(*scrollView, toPixels)) return;
    const SDL_Color parentColor = _color;
    _color = displayedOver(*node, parentColor);
    node->sortAllChildren();
    const std::vector<Node*>& children = node->getChildren();
    size_t next = 0;
    for (; next < children.size() && children[next]->getLocalZOrder() < 0; ++next)
        visit(children[next], toPixels.concat(children[next]->getNodeToParentTransform()));
    drawNode(node, toPixels);
    for (; next < children.size(); ++next)
        visit(children[next], toPixels.concat(children[next]->getNodeToParentTransform()));
    if (scrollView) popClip();
    _color = parentColor;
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
    const float density = frame->getPixelsPerPoint();
    float width = inPixels.size.width / density, height = inPixels.size.height / density;
    float x = (content.width - width) / 2 + frame->getOffsetInPixels().x / density;
    float y = (content.height - height) / 2 + frame->getOffsetInPixels().y / density;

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
    const size_t before = _quads.size();
    addQuad(sheet->texture, toPixels, Rect(x, y, width, height), uv, _color, isOpaqueFrame(*sheet, *frame));
    if (_quads.size() > before) _quads.back().sheet = true;
}

void SceneRenderer::drawPlaceholder(const Sprite& sprite, const AffineTransform& toPixels) {
    Size size = sprite.getContentSize();
    Rect square(0, 0, size.width, size.height);
    if (size.width <= 0 || size.height <= 0)
        square = Rect((size.width - PLACEHOLDER_SIDE) / 2, (size.height - PLACEHOLDER_SIDE) / 2, PLACEHOLDER_SIDE,
                      PLACEHOLDER_SIDE);
    SDL_Color fill = PLACEHOLDER_FILL, cross = PLACEHOLDER_CROSS;
    fill.a = cross.a = _color.a;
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
    ++_labelsDrawn;
    SDL_Texture* texture = _texts.get(label, _textScale);
    if (!texture) return;
    int textureWidth = 0, textureHeight = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &textureWidth, &textureHeight);
    // The text at its own pixel size, centred in the label's box.
    float width = textureWidth / _textScale, height = textureHeight / _textScale;
    const Size& content = label.getContentSize();
    constexpr SDL_FPoint whole[4] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
    addQuad(texture, toPixels, Rect((content.width - width) / 2, (content.height - height) / 2, width, height), whole,
            _color, false);
}

void SceneRenderer::drawLayerColor(const LayerColor& layer, const AffineTransform& toPixels) {
    const Size& content = layer.getContentSize();
    addQuad(nullptr, toPixels, Rect(0, 0, content.width, content.height), NO_UV, _color, true);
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
    snapToPixels(corners);
    bool opaque = opaquePicture && corners[0].color.a == 255;
    Quad& quad =
        _quads.emplace_back(Quad{texture, {}, _clips.back(), opaque, false, pixelsTouched(texture, corners, clip)});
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

// Region 0 is the viewport: on a letterboxed output it clips too, so that turned quads at its
// edge stay off the bars.
void SceneRenderer::drawQuads(size_t first, size_t end) {
    const bool letterboxed = !SDL_RectEquals(&_regions[0], &_output);
    size_t region = SIZE_MAX;
    for (size_t i = first; i < end; ++i) {
        const Quad& quad = _quads[i];
        if (quad.hidden) continue;
        if (quad.region != region) {
            _batch.flush();
            region = quad.region;
            SDL_RenderSetClipRect(_renderer, region == 0 && !letterboxed ? nullptr : &_regions[region]);
        }
        addToBatch(quad);
    }
    _batch.flush();
}

void SceneRenderer::addToBatch(const Quad& quad) {
    SDL_Texture* composite = quad.copiedFrom;
    if (!composite) {
        _batch.addQuad(quad.texture, quad.corners, quad.opaque);
        return;
    }
    constexpr SDL_FPoint whole[4] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
    ++_copiedQuads;
    SDL_Vertex copy[4];
    for (int corner = 0; corner < 4; ++corner)
        copy[corner] = SDL_Vertex{quad.corners[corner].position, SDL_Color{255, 255, 255, 255}, whole[corner]};
    _batch.addQuad(composite, copy, true);
}

// Marks the sheet pictures that a composite can stand for: plain copies inside their clip,
// opaque or on a fill of one colour.
void SceneRenderer::findComposites() {
    _below.reset(_output);
    for (size_t i = 0; i < _quads.size(); ++i)
        if (!_quads[i].hidden) _below.add(i, _quads[i].touched);
    for (size_t i = 0; i < _quads.size(); ++i) {
        Quad& quad = _quads[i];
        quad.composite = Composite::NONE;
        if (quad.hidden || !quad.sheet || !isPlainCopy(quad.corners)) continue;
        const SDL_FPoint &topLeft = quad.corners[2].position, &bottomRight = quad.corners[1].position;
        SDL_Rect box{static_cast<int>(topLeft.x), static_cast<int>(topLeft.y),
                     static_cast<int>(bottomRight.x - topLeft.x), static_cast<int>(bottomRight.y - topLeft.y)};
        if (!contains(_regions[quad.region], box)) continue;
        if (quad.opaque)
            quad.composite = Composite::ALONE;
        else if (findBase(i, box, quad.base))
            quad.composite = Composite::OVER_BASE;
    }
}

void SceneRenderer::takeComposites() {
    for (Quad& quad : _quads)
        quad.copiedFrom = quad.composite == Composite::NONE
                              ? nullptr
                              : _composites.get(quad.texture, quad.corners, quad.opaque,
                                                quad.composite == Composite::OVER_BASE ? &quad.base : nullptr, _batch);
}

bool SceneRenderer::findBase(size_t index, const SDL_Rect& box, SDL_Color& base) const {
    size_t found = _below.lastBelow(index, box);
    if (found == QuadGrid::NONE) return false;
    const Quad& below = _quads[found];
    // A plain fill touches exactly the pixels it fills.
    if (below.texture || !below.opaque || !isUpright(below.corners) || !contains(below.touched, box)) return false;
    base = below.corners[0].color;
    return true;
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
