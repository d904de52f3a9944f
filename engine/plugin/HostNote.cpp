#include "engine/plugin/HostNote.h"

#include <algorithm>
#include <limits>

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeOut.h"
#include "engine/actions/Sequence.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"

namespace engine {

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
constexpr Color4B NOTE_BACKGROUND(0, 0, 0, 190);

}  // namespace

void HostNote::show(const std::string& text) {
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene) return;
    scene->removeChildByTag(NOTE_TAG);

    float width = Director::getInstance()->getWinSize().width;
    // A plain node holds band and text, so that its fade-out reaches both.
    Node* note = Node::create();
    note->setPosition(0, NOTE_BOTTOM);
    note->addChild(LayerColor::create(NOTE_BACKGROUND, width, NOTE_HEIGHT));

    auto* label = Label::createWithSystemFont(text, "Arial", NOTE_FONT_SIZE);
    float textWidth = label->getContentSize().width;
    if (textWidth > 0) label->setScale(std::min(1.0f, (width - 2 * NOTE_MARGIN) / textWidth));
    label->setPosition(width / 2, NOTE_HEIGHT / 2);
    note->addChild(label);

    note->runAction(Sequence::create(DelayTime::create(NOTE_SECONDS),
                                             FadeOut::create(NOTE_FADE_SECONDS),
                                             CallFunc::create([note] { note->removeFromParent(); })));
    scene->addChild(note, NOTE_Z, NOTE_TAG);
}

}  // namespace engine
