/*
 * Helpers for building and fitting the game's screens: scale factors from the window size, sound
 * that obeys the player's setting, pictures chosen by device language, and ready-made sprites,
 * buttons, captions and star rows. The sprite and button builders go through pictureName, so they
 * pick up a Japanese picture where one is loaded. Dialog fitting first gathers the box of
 * everything drawn, then derives one scale from it. Nothing is remembered between calls; window,
 * language and sound setting are read afresh.
 */
#include "game/common/CommonFunction.h"

#include <algorithm>
#include <cstdint>

#include "engine/platform/AudioEngine.h"
#include "engine/platform/Device.h"
#include "engine/platform/Random.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/common/GameConstants.h"
#include "game/save/PrivateUserDefault.h"

namespace {
constexpr float kReferenceWidth = 320;
constexpr float kReferenceHeight = 568;

// Points a dialog keeps from the window's edges.
constexpr float kDialogMargin = 4;

// A ratio above 1 becomes its reciprocal, so a window larger than the reference also yields a
// factor below 1: width 400 gives 400 / 320 = 1.25, then 0.8.
float foldBelowOne(float ratio) { return ratio > 1 ? 1 / ratio : ratio; }

// The largest k at most 1 with centre + k * reach within limit (both measured from the centre).
float fitWithin(float reach, float room) { return reach > room && reach > 0 ? std::max(0.0f, room) / reach : 1; }
}  // namespace

engine::Vec2 CommonFunction::scaleRatio() {
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    return {foldBelowOne(window.width / kReferenceWidth), foldBelowOne(window.height / kReferenceHeight)};
}

float CommonFunction::widthFitScale(float width) {
    const float window = engine::Director::getInstance()->getWinSize().width;
    return width > window && width > 0 ? window / width : 1;
}

// Takes the tightest of the four sides, each measured from the window's centre, so the result
// holds for a dialog that scales about that point. In a window 320 wide the room to the right is
// 320 - 4 - 160 = 156; a box ending at x = 355 reaches 195, which gives 156 / 195 = 0.8.
// topReserve shortens the room at the top only.
float CommonFunction::dialogScale(const engine::Rect& box, float topReserve) {
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    const engine::Vec2 centre(window.width / 2, window.height / 2);
    return std::min({fitWithin(box.getMaxX() - centre.x, window.width - kDialogMargin - centre.x),
                     fitWithin(centre.x - box.getMinX(), centre.x - kDialogMargin),
                     fitWithin(box.getMaxY() - centre.y, window.height - topReserve - kDialogMargin - centre.y),
                     fitWithin(centre.y - box.getMinY(), centre.y - kDialogMargin)});
}

namespace {
// The box that the pictures and texts under the node cover, in the coordinates of the tree's root.
void addDrawnBoxes(const engine::Node* node, engine::Rect& box, bool& found) {
    for (const engine::Node* child : node->getChildren()) {
        if (dynamic_cast<const engine::Sprite*>(child) || dynamic_cast<const engine::Label*>(child)) {
            const engine::Rect childBox = child->getWorldBoundingBox();
            // The first box is taken as it is, since a union with the initial rectangle could
            // stretch the result towards the origin.
            box = found ? box.unionWithRect(childBox) : childBox;
            found = true;
        }
        addDrawnBoxes(child, box, found);
    }
}
}  // namespace

// Call it once, while the dialog's scale is still 1: the box is measured at the present scale, and
// setScale replaces that scale instead of multiplying it. A dialog with nothing drawn keeps its
// scale.
void CommonFunction::fitDialog(engine::Node* dialog, float topReserve) {
    // The dialog is not in the scene yet and stands at the origin: its tree's coordinates are the window's.
    engine::Rect box;
    bool found = false;
    addDrawnBoxes(dialog, box, found);
    if (found) dialog->setScale(dialogScale(box, topReserve));
}

unsigned CommonFunction::myEffectPlayWithFile(const char* file) {
    if (!PrivateUserDefault::getSound()) return 0;
    return engine::AudioEngine::getInstance()->playEffect(file, false, 1.0f, 0.0f, 1.0f);
}

// The setting is consulted only at the start; switching sound off later does not stop music
// through this function.
void CommonFunction::myBackgroundMusicPlayWithFile(const char* file, bool loop) {
    if (!PrivateUserDefault::getSound()) return;
    engine::AudioEngine::getInstance()->playBackgroundMusic(file, loop);
}

int CommonFunction::getRandInt(int low, int high) {
    // Computed on unsigned numbers so that a range wider than INT_MAX does not overflow.
    const uint32_t span = static_cast<uint32_t>(high) - static_cast<uint32_t>(low) + 1u;
    const uint32_t value = engine::Random::next();
    // The full int range makes span wrap to 0, where the modulo would divide by zero, so the raw
    // value serves as offset. Otherwise both ends are included: for -2..3 the span is 6, and a
    // value of 10 gives offset 4 and result 2. low must not exceed high.
    const uint32_t offset = span == 0 ? value : value % span;
    return static_cast<int>(static_cast<uint32_t>(low) + offset);
}

bool CommonFunction::isJapanese() { return engine::Device::getLanguage() == "ja"; }

std::string CommonFunction::pictureName(const std::string& frameName) {
    if (!isJapanese()) return frameName;
    const size_t dot = frameName.rfind(".png");
    if (dot == std::string::npos) return frameName;
    const std::string japanese = frameName.substr(0, dot) + "_jp.png";
    // A Japanese frame absent from the cache falls back to the plain name, so frames must be
    // loaded before the name is asked for.
    return engine::SpriteFrameCache::getInstance()->hasSpriteFrame(japanese) ? japanese : frameName;
}

engine::Sprite* CommonFunction::sprite(const std::string& frameName) {
    return engine::Sprite::createWithSpriteFrameName(pictureName(frameName));
}

engine::Sprite* CommonFunction::greySprite(const std::string& frameName) {
    engine::Sprite* grey = sprite(frameName);
    grey->setColor(engine::Color3B::GRAY);
    return grey;
}

// tapped must hold a callable, as it is invoked without a test.
engine::MenuItemSprite* CommonFunction::button(const std::string& frameName, std::function<void()> tapped) {
    return engine::MenuItemSprite::create(sprite(frameName), greySprite(frameName),
                                          [tapped = std::move(tapped)](engine::Ref*) { tapped(); });
}

engine::MenuItem* CommonFunction::firstItemOf(const engine::Node* menu) {
    if (!menu || menu->getChildren().empty()) return nullptr;
    // The cast also yields nullptr when the first child is not a menu item.
    return dynamic_cast<engine::MenuItem*>(menu->getChildren().front());
}

engine::Label* CommonFunction::captionLabel(const std::string& text, float size) {
    auto* label = engine::Label::createWithSystemFont(text, kFontName, size);
    label->setColor(kCaptionGrey);
    return label;
}

// Stars stand 1.5 widths apart around centreX: at width 40 their offsets are -60, 0 and 60. lift
// counts in star heights, and tag doubles as z-order. Returns the lower edge of the last star, so
// a caller can place content beneath the row.
float CommonFunction::addStarRow(engine::Node* parent, float centreX, float centreY, float lift, int earned, int tag) {
    constexpr int kStars = 3;
    float bottom = centreY;
    for (int i = 1; i <= kStars; ++i) {
        auto* star =
            engine::Sprite::createWithSpriteFrameName(i <= earned ? "select_bigstar_2.png" : "select_bigstar_1.png");
        const engine::Size size = star->getBoundingBox().size;
        star->setPosition(centreX + (i - 2) * 1.5f * size.width, centreY + lift * size.height);
        parent->addChild(star, tag, tag);
        bottom = star->getBoundingBox().getMinY();
    }
    return bottom;
}
