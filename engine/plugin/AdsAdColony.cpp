#include "engine/plugin/AdsAdColony.h"

#include <algorithm>
#include <sstream>

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeOut.h"
#include "engine/actions/Sequence.h"
#include "engine/platform/Device.h"
#include "engine/plugin/AdsResultDelivery.h"
#include "engine/plugin/PluginUtils.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerTouchOneByOne.h"
#include "engine/runtime/Scheduler.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {

constexpr const char* kFont = "Arial";
constexpr float kOutcomeSeconds = 1.5f;
// The outcome note stands this share of the window up, under the dialogs in the middle.
constexpr float kOutcomeHeight = 0.16f;
const Color3B kHintGrey(190, 190, 190);
// The skip button: a touch target of at least the height phones ask for, its text padded on
// both sides, standing this far in from the window's right and bottom edges.
constexpr float kSkipTargetHeight = 44;
constexpr float kSkipPadding = 12;
constexpr float kSkipMargin = 8;

// The stand-in speaks the device's language, as a real network's player does.
bool inJapanese() { return Device::getLanguage() == "ja"; }

std::vector<std::string> splitZones(const std::string& joined) {
    std::vector<std::string> zones;
    std::istringstream stream(joined);
    std::string zone;
    while (std::getline(stream, zone, ',')) {
        if (!zone.empty()) zones.push_back(zone);
    }
    return zones;
}

// The skip text centred in a target at least kSkipTargetHeight tall, padded left and right.
Node* skipFace(const char* text) {
    auto* label = Label::createWithSystemFont(text, kFont, 20);
    const Size textSize = label->getContentSize();
    auto* face = Node::create();
    face->setContentSize(Size(textSize.width + 2 * kSkipPadding, std::max(kSkipTargetHeight, textSize.height)));
    label->setPosition(face->getContentSize().width / 2, face->getContentSize().height / 2);
    face->addChild(label);
    return face;
}

std::string valueOf(const TAdsInfo& info, const char* key) {
    auto it = info.find(key);
    return it == info.end() ? "" : it->second;
}

}  // namespace

AdsAdColony::AdsAdColony() : ProtocolAds(kPluginName, kJavaClassName) {}

AdsAdColony::~AdsAdColony() {
    Director::getInstance()->getScheduler()->unscheduleAllForTarget(this);
    if (_video) _video->release();
}

void AdsAdColony::configDeveloperInfo(const TAdsDeveloperInfo& developerInfo) {
    _zones = splitZones(valueOf(developerInfo, "AdColonyZoneIDs"));
    if (isDebugMode()) {
        PluginUtils::outputLog(PluginUtils::kAdsLogTag, "AdsAdColony configured: app %s, %zu zone(s)",
                               valueOf(developerInfo, "AdColonyAppID").c_str(), _zones.size());
    }
    // The network answers later, as a real one does over the network.
    for (const std::string& zone : _zones) reportLater(kCodeAvailable, zone);
}

void AdsAdColony::showAds(const TAdsInfo& adsInfo, int /*position*/) {
    std::string zone = valueOf(adsInfo, "AdColonyZoneID");
    if (_video || !Director::getInstance()->getRunningScene()) {
        reportLater(kCodeNotShown, zone);
        return;
    }
    playVideo(zone);
    reportLater(kCodeStarted, zone);
}

void AdsAdColony::reportLater(int code, const std::string& zoneID) {
    std::string key = "AdsAdColony.report." + std::to_string(++_reportCount);
    Director::getInstance()->getScheduler()->schedule(
        [this, code, zoneID](float) { deliverAdsResult(getJavaClassName(), code, zoneID, ""); }, this, 0, 0, 0, false,
        key);
}

void AdsAdColony::playVideo(const std::string& zoneID) {
    Size win = Director::getInstance()->getWinSize();
    // A plain layer holds the black picture and the texts side by side: on a colour layer the
    // texts would take its black, as colour cascades to children.
    auto* video = Layer::create();
    video->addChild(LayerColor::create(Color4B(0, 0, 0, 255)));
    auto* title = Label::createWithSystemFont(inJapanese() ? "リワード動画" : "Rewarded video", kFont, 20);
    // Title and hint stand over the countdown in the window's middle, at fixed distances.
    title->setPosition(win.width / 2, win.height / 2 + 62);
    video->addChild(title);
    auto* hint = Label::createWithSystemFont(
        inJapanese() ? "最後まで見ると報酬がもらえます" : "Watch to the end for your reward", kFont, 13);
    hint->setColor(kHintGrey);
    hint->setPosition(win.width / 2, win.height / 2 + 38);
    video->addChild(hint);
    auto* countdown = Label::createWithSystemFont(std::to_string(kVideoSeconds), kFont, 40);
    countdown->setPosition(win.width / 2, win.height / 2);
    video->addChild(countdown);

    const char* skipText = inJapanese() ? "スキップ" : "Skip";
    auto* skip = MenuItemSprite::create(skipFace(skipText), skipFace(skipText), [this](Ref*) { skipVideo(); });
    auto* menu = Menu::create(skip);
    const Size target = skip->getContentSize();
    menu->setPosition(win.width - kSkipMargin - target.width / 2, kSkipMargin + target.height / 2);
    video->addChild(menu);

    // The video takes every touch that its skip button does not.
    auto* blocker = EventListenerTouchOneByOne::create();
    blocker->setSwallowTouches(true);
    blocker->onTouchBegan = [](Touch*) { return true; };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(blocker, video);

    _secondsLeft = kVideoSeconds;
    video->schedule(
        [this, countdown](float) {
            countdown->setString(std::to_string(--_secondsLeft));
            if (_secondsLeft > 0) return;
            finishVideo();
            showOutcome(inJapanese() ? "動画を最後まで見ました" : "Video watched");
            deliverAdsResult(getJavaClassName(), kCodeShown, _videoZone, "");
        },
        1.0f, "countdown");

    video->retain();
    _video = video;
    _videoZone = zoneID;
    Director::getInstance()->getRunningScene()->addChild(video, kVideoTag, kVideoTag);
}

void AdsAdColony::skipVideo() {
    // Removing the menu from inside its own callback is not safe: finish on the next frame.
    Director::getInstance()->getScheduler()->schedule(
        [this](float) {
            if (!_video) return;
            finishVideo();
            showOutcome(inJapanese() ? "動画をスキップしました" : "Video skipped");
            deliverAdsResult(getJavaClassName(), kCodeNotShown, _videoZone, "");
        },
        this, 0, 0, 0, false, "AdsAdColony.skip");
}

void AdsAdColony::finishVideo() {
    if (!_video) return;
    Director::getInstance()->getEventDispatcher()->removeEventListenersForTarget(_video);
    _video->removeFromParentAndCleanup(true);
    _video->release();
    _video = nullptr;
}

void AdsAdColony::showOutcome(const std::string& text) {
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene) return;
    if (Node* earlier = scene->getChildByTag(kOutcomeTag)) earlier->removeFromParentAndCleanup(true);
    Size win = Director::getInstance()->getWinSize();
    auto* label = Label::createWithSystemFont(text, kFont, 16);
    const Size size = label->getContentSize();
    auto* note = Node::create();
    auto* plate = LayerColor::create(Color4B(0, 0, 0, 200), size.width + 24, size.height + 14);
    plate->setPosition(win.width / 2 - plate->getContentSize().width / 2,
                       win.height * kOutcomeHeight - plate->getContentSize().height / 2);
    note->addChild(plate);
    label->setPosition(win.width / 2, win.height * kOutcomeHeight);
    note->addChild(label);
    // Shown for a moment over the game, which carries on underneath; taps pass through.
    note->runAction(Sequence::create(DelayTime::create(kOutcomeSeconds), FadeOut::create(0.4f),
                                     CallFunc::create([note] { note->removeFromParentAndCleanup(true); })));
    scene->addChild(note, kOutcomeTag, kOutcomeTag);
}

}  // namespace engine
