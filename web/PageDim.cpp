/*
 * Darkens the letterbox bars and the page's background by the hub's current dimming, and touches
 * them only when that value has changed.
 */
#include "web/PageDim.h"

#include <emscripten.h>

#include "engine/runtime/Director.h"
#include "game/scene/GameScene.h"

namespace {

// The page's background strips under black at that opacity (0 to 1).
EM_JS(void, dimPage, (double opacity), { Module.tessolinDimPage(opacity); });

// Rounds to nearest: 255 at 0.5 gives 128.
uint8_t darkened(uint8_t channel, float dimming) { return static_cast<uint8_t>(channel * (1 - dimming) + 0.5f); }

}  // namespace

void PageDim::update() {
    const GameScene* hub = GameScene::sharedGameScene();
    if (!hub) return;
    engine::Director* director = engine::Director::getInstance();
    // Read once, before the first darkening: read later, the colour would already be dimmed and
    // darken twice.
    if (!_started) {
        _letterbox = director->getLetterboxColor();
        _started = true;
    }
    const float dimming = hub->getDimming();
    if (dimming == _dimming) return;
    _dimming = dimming;
    director->setLetterboxColor(engine::Color3B(darkened(_letterbox.r, dimming), darkened(_letterbox.g, dimming),
                                                darkened(_letterbox.b, dimming)));
    dimPage(dimming);
}
