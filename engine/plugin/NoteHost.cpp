/*
 * Turns host requests into a log line and a brief note on the screen. Each override first calls
 * the HostActivity version, which logs, then passes its text to showNote. That builds a band with
 * a label, attaches it to the running scene and leaves its removal to an action sequence.
 */
#include "engine/plugin/NoteHost.h"

#include <algorithm>
#include <limits>

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeOut.h"
#include "engine/actions/Sequence.h"
#include "engine/platform/Device.h"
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

// The device is asked on each call, so a change of language shows in the next note.
std::string NoteHost::inLanguage(const char* japanese, const char* english) {
    return Device::isJapanese() ? japanese : english;
}

void NoteHost::showCopied(const std::string& text) { showNote(copiedNote(text)); }

std::string NoteHost::copiedNote(const std::string& text) {
    return inLanguage("クリップボードにコピーしました: ", "Copied to the clipboard: ") + text;
}

void NoteHost::showApplipromotion() {
    HostActivity::showApplipromotion();
    showNote(inLanguage("スマートフォンでは、ここで他のアプリの紹介が開きます。",
                        "On a phone, this opens a page of the maker's other apps."));
}

void NoteHost::showLeaderboard() {
    HostActivity::showLeaderboard();
    showNote(inLanguage("スマートフォンでは、ここでランキングが開きます。", "On a phone, this opens the ranking."));
}

void NoteHost::showAlert(const std::string& title, const std::string& message) {
    HostActivity::showAlert(title, message);
    // Without a title the message stands alone, as a leading line break would add an empty line.
    showNote(title.empty() ? message : title + "\n" + message);
}

void NoteHost::tellProgressKeptAside() {
    HostActivity::tellProgressKeptAside();
    showNote(inLanguage("いまは保存できないため、進み具合を別に取っておきます。保存でき次第、保存します。",
                        "The save is busy: progress is kept aside and saved as soon as it can be."));
}

void NoteHost::showNote(const std::string& text) {
    Scene* scene = Director::getInstance()->getRunningScene();
    // With no running scene the note is dropped, not queued; the overrides have logged their
    // request by then.
    if (!scene) return;
    // HostNote uses the same tag value, so this also clears a note that it put up.
    scene->removeChildByTag(NOTE_TAG);

    float width = Director::getInstance()->getWinSize().width;
    auto* label = Label::createWithSystemFont(text, "Arial", NOTE_FONT_SIZE);
    float textWidth = label->getContentSize().width;
    // Shrinks text too wide for the window and never enlarges it: at width 480 the room is 464, so
    // a text 580 wide gets scale 0.8 and one 200 wide keeps 1. Empty text may measure zero, which
    // must not become the divisor.
    if (textWidth > 0) label->setScale(std::min(1.0f, (width - 2 * NOTE_MARGIN) / textWidth));
    // Two-line texts (an alert's title and message) get a taller band.
    float height = std::max(NOTE_HEIGHT, label->getBoundingBox().size.height + NOTE_MARGIN);

    // A plain node holds band and text, so that its fade-out reaches both.
    Node* note = Node::create();
    note->setPosition(0, NOTE_BOTTOM);
    // A label box 40 high gives a band of 48, while one 15 high keeps the minimum of 28.
    note->addChild(LayerColor::create(NOTE_BACKGROUND, width, height));
    label->setPosition(width / 2, height / 2);
    note->addChild(label);

    // The note stands for 2 seconds, fades for 0.25 and then takes itself out of the scene.
    note->runAction(Sequence::create(DelayTime::create(NOTE_SECONDS), FadeOut::create(NOTE_FADE_SECONDS),
                                     CallFunc::create([note] { note->removeFromParent(); })));
    scene->addChild(note, NOTE_Z, NOTE_TAG);
}

}  // namespace engine
