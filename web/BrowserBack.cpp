#include "web/BrowserBack.h"

#include <emscripten.h>

#include "game/scene/KeyboardRouter.h"

namespace {

BrowserBack* instance = nullptr;

EM_JS(void, tellBackCloses, (int closes), { Module.tessolinBackCloses(!!closes); });

}  // namespace

extern "C" {

// Called by the page when the player went back from the page's own history entry.
EMSCRIPTEN_KEEPALIVE int tessolinBack() { return instance && instance->goBack() ? 1 : 0; }

}  // extern "C"

BrowserBack::BrowserBack(std::function<void()> wake) : _wake(std::move(wake)) { instance = this; }

BrowserBack::~BrowserBack() { instance = nullptr; }

void BrowserBack::update() {
    const bool closes = KeyboardRouter::backWouldClose();
    if (closes == _told) return;
    _told = closes;
    tellBackCloses(closes ? 1 : 0);
}

bool BrowserBack::goBack() {
    KeyboardRouter::goBack();
    _wake();
    _told = KeyboardRouter::backWouldClose();
    return _told;
}
