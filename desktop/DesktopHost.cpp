#include "desktop/DesktopHost.h"

#include <SDL.h>

#include <algorithm>
#include <limits>

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeOut.h"
#include "engine/actions/Sequence.h"
#include "engine/platform/Log.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"

namespace {

// Above every node the game adds to the scene.
constexpr int NOTE_Z = std::numeric_limits<int>::max();
// Finds a note still showing, which a new one replaces.
constexpr int NOTE_TAG = 0x7e57;
constexpr float NOTE_SECONDS = 2;
constexpr float NOTE_FADE_SECONDS = 0.25f;
constexpr float NOTE_BOTTOM = 24;
constexpr float NOTE_HEIGHT = 28;
constexpr float NOTE_MARGIN = 8;
constexpr float NOTE_FONT_SIZE = 13;
constexpr engine::Color4B NOTE_BACKGROUND(0, 0, 0, 190);

}  // namespace

void DesktopHost::launchTwitter(const std::string& text) {
    HostActivity::launchTwitter(text);
    if (SDL_SetClipboardText(text.c_str()) != 0) {
        engine::log("host: cannot copy to the clipboard: %s", SDL_GetError());
        return;
    }
    showNote("Copied to the clipboard: " + text);
}

void DesktopHost::showNote(const std::string& text) {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) return;
    scene->removeChildByTag(NOTE_TAG);

    float width = engine::Director::getInstance()->getWinSize().width;
    // A plain node holds band and text, so that its fade-out reaches both.
    engine::Node* note = engine::Node::create();
    note->setPosition(0, NOTE_BOTTOM);
    note->addChild(engine::LayerColor::create(NOTE_BACKGROUND, width, NOTE_HEIGHT));

    auto* label = engine::Label::createWithSystemFont(text, "Arial", NOTE_FONT_SIZE);
    float textWidth = label->getContentSize().width;
    if (textWidth > 0) label->setScale(std::min(1.0f, (width - 2 * NOTE_MARGIN) / textWidth));
    label->setPosition(width / 2, NOTE_HEIGHT / 2);
    note->addChild(label);

    note->runAction(engine::Sequence::create(engine::DelayTime::create(NOTE_SECONDS),
                                             engine::FadeOut::create(NOTE_FADE_SECONDS),
                                             engine::CallFunc::create([note] { note->removeFromParent(); })));
    scene->addChild(note, NOTE_Z, NOTE_TAG);
}
