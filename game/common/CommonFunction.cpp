#include "game/common/CommonFunction.h"

#include <cstdint>

#include "engine/platform/AudioEngine.h"
#include "engine/platform/Device.h"
#include "engine/platform/Random.h"
#include "engine/runtime/Director.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Sprite.h"
#include "game/save/PrivateUserDefault.h"

namespace {
constexpr float kReferenceWidth = 320;
constexpr float kReferenceHeight = 568;

float foldBelowOne(float ratio) { return ratio > 1 ? 1 / ratio : ratio; }
}  // namespace

engine::Vec2 CommonFunction::scaleRatio() {
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    return {foldBelowOne(window.width / kReferenceWidth), foldBelowOne(window.height / kReferenceHeight)};
}

unsigned CommonFunction::myEffectPlayWithFile(const char* file) {
    if (!PrivateUserDefault::getSound()) return 0;
    return engine::AudioEngine::getInstance()->playEffect(file, false, 1.0f, 0.0f, 1.0f);
}

void CommonFunction::myBackgroundMusicPlayWithFile(const char* file, bool loop) {
    if (!PrivateUserDefault::getSound()) return;
    engine::AudioEngine::getInstance()->playBackgroundMusic(file, loop);
}

int CommonFunction::getRandInt(int low, int high) {
    // Computed on unsigned numbers so that a range wider than INT_MAX does not overflow.
    const uint32_t span = static_cast<uint32_t>(high) - static_cast<uint32_t>(low) + 1u;
    const uint32_t value = engine::Random::next();
    const uint32_t offset = span == 0 ? value : value % span;
    return static_cast<int>(static_cast<uint32_t>(low) + offset);
}

bool CommonFunction::isJapanese() { return engine::Device::getLanguage() == "ja"; }

engine::Sprite* CommonFunction::greySprite(const std::string& frameName) {
    auto* sprite = engine::Sprite::createWithSpriteFrameName(frameName);
    sprite->setColor(engine::Color3B::GRAY);
    return sprite;
}

engine::MenuItemSprite* CommonFunction::button(const std::string& frameName, std::function<void()> tapped) {
    return engine::MenuItemSprite::create(engine::Sprite::createWithSpriteFrameName(frameName), greySprite(frameName),
                                          [tapped = std::move(tapped)](engine::Ref*) { tapped(); });
}
