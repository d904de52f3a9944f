// Who may act when: taps that land while a covered switch runs, while a stage waits for its
// result, while a dialog slides out or behind an open dialog. Each case is a sequence of real
// taps and waits with the timing at which the fault was seen.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/platform/RecordingAudioBackend.h"
#include "engine/plugin/AdsAdColony.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/KeyCode.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ScrollView.h"
#include "engine/scene/Sprite.h"
#include "game/board/GameLayer.h"
#include "game/dialogs/ClearLayer.h"
#include "game/dialogs/IAPLayer.h"
#include "game/menus/SelectionLayer.h"
#include "game/menus/SettingLayer.h"
#include "game/menus/TargetLayer.h"
#include "game/save/PrivateUserDefault.h"
#include "game/scene/GameScene.h"
#include "game/scene/NotificationLayer.h"
#include "tests/game/support/GameHarness.h"
#include "tests/game/support/PlayWatch.h"

namespace {
constexpr int kRed = 1, kOrange = 2, kGreen = 3, kBlue = 4;
constexpr int kFixtureStage = 2;
// Cleared by orange then red; green has no block and only spends a turn.
const std::vector<std::vector<int>> kTwoMoveBoard = {{kRed, kOrange}, {kOrange, kRed}};

enum class Act {
    Wait,      // value: seconds
    Pin,       // value: stage
    Play,      // the target dialog's play button
    Settings,  // the header's settings button
    Restart,   // the settings popup's restart button
    GiveUpOk,  // the give-up dialog's button
    Next,      // the result dialog's buttons
    Retry,
    Back,
    Colour,      // value: colour code
    TapAt,       // an empty spot of the window
    NextTick,    // runs frames until the life clock has just ticked
    ClockJump,   // value: seconds the wall clock moves on without frames
    SlidingOut,  // runs frames until the open dialog has started to slide out
    Heart,       // the refill dialog's heart button
    Enter,       // the Enter key: the open dialog's main button, wherever the dialog is now
    NoPopup,     // checks that the settings popup is not there
};
struct Step {
    Act act;
    float value = 0;
};

Step wait(float seconds) { return {Act::Wait, seconds}; }
Step pin(int stage) { return {Act::Pin, static_cast<float>(stage)}; }
Step colour(int code) { return {Act::Colour, static_cast<float>(code)}; }

struct Setup {
    int lives = 5;
    int lifeTimeAgo = -1;  // seconds before launch the running period began; -1: none stored
    int bestStage = 0;
    int fixtureBest = -1;  // the fixture stage's par; -1: the shipped stages only
};

struct Symptom {
    const char* name;
    Setup setup;
    std::vector<Step> steps;
    std::function<void(GameHarness&)> expect;
};
void PrintTo(const Symptom& s, std::ostream* out) { *out << s.name; }

// The stage map's newest pin of a stage: pins laid later sit on top and take the taps.
engine::Node* topPin(GameHarness& game, int stage) {
    auto* view = static_cast<engine::ScrollView*>(
        game.hub()->getSelectionLayer()->getChildByTag(SelectionLayer::kTagScrollView));
    engine::Node* found = nullptr;
    for (engine::Node* menu : view->getContainer()->getChildByTag(SelectionLayer::kTagStrip)->getChildren()) {
        for (engine::Node* item : menu->getChildren()) {
            if (item->getTag() == stage) found = item;
        }
    }
    return found;
}

engine::Node* firstItem(engine::Node* dialog, int menuTag) {
    engine::Node* menu = dialog ? dialog->getChildByTag(menuTag) : nullptr;
    return menu && !menu->getChildren().empty() ? menu->getChildren().front() : nullptr;
}

engine::Node* nodeFor(GameHarness& game, const Step& step) {
    GameScene* hub = game.hub();
    switch (step.act) {
        case Act::Pin:
            return topPin(game, static_cast<int>(step.value));
        case Act::Play:
            return firstItem(hub->getTargetLayer(), TargetLayer::kTagMenu);
        case Act::Settings:
            return hub->getChildByTag(GameScene::kTagHeaderMenu)->getChildren().front();
        case Act::Restart: {
            engine::Node* menu =
                hub->getSettingLayer() ? hub->getSettingLayer()->getChildByTag(SettingLayer::kTagMenu) : nullptr;
            return menu && menu->getChildren().size() == 2 ? menu->getChildren().back() : nullptr;
        }
        case Act::GiveUpOk:
            return firstItem(hub->getNotifyLayer(), NotificationLayer::kTagMenu);
        case Act::Next:
        case Act::Retry: {
            engine::Node* menu =
                hub->getClearLayer() ? hub->getClearLayer()->getChildByTag(ClearLayer::kTagMenu) : nullptr;
            return menu ? menu->getChildByTag(step.act == Act::Next ? ClearLayer::kTagNext : ClearLayer::kTagRetry)
                        : nullptr;
        }
        case Act::Back:
            return firstItem(hub->getClearLayer(), ClearLayer::kTagMenu);
        case Act::Colour:
            return game.hubChild({GameScene::kTagGame, GameLayer::kTagButtonMenu,
                                  GameLayer::kTagFirstButton + static_cast<int>(step.value) - 1});
        case Act::Heart:
            return firstItem(hub->getIAPLayer(), IAPLayer::kTagHeartMenu);
        default:
            return nullptr;
    }
}

bool anyDialogSliding(GameScene* hub) {
    for (int tag : {GameScene::kTagTargetDialog, GameScene::kTagSetting, GameScene::kTagClear, GameScene::kTagIAP,
                    GameScene::kTagNotify}) {
        if (engine::Node* dialog = hub->getChildByTag(tag); dialog && dialog->getPositionY() < -50)
            return true;  // below the drop-in's dip
    }
    return false;
}

void runFramesUntil(GameHarness& game, const std::function<bool()>& done) {
    for (int frame = 0; frame < 600 && !done(); ++frame) game.advance(engine::HeadlessRunner::FRAME);
}

// Taps the step's control where it is now; a control that is not there is not tapped.
void perform(GameHarness& game, const Step& step) {
    switch (step.act) {
        case Act::Wait:
            game.advance(step.value);
            return;
        case Act::TapAt:
            game.tap(engine::Vec2(20, 20));
            return;
        case Act::ClockJump:
            game.advanceClock(static_cast<int64_t>(step.value));
            return;
        case Act::Enter:
            game.pressKey(engine::KeyCode::ENTER);
            return;
        case Act::NoPopup:
            EXPECT_EQ(game.hub()->getSettingLayer(), nullptr) << "the settings popup opened";
            return;
        case Act::NextTick: {
            const std::string shown = game.hub()->getCountTimingLabel()->getString();
            runFramesUntil(game, [&] { return game.hub()->getCountTimingLabel()->getString() != shown; });
            return;
        }
        case Act::SlidingOut:
            runFramesUntil(game, [&] { return anyDialogSliding(game.hub()); });
            return;
        default:
            if (engine::Node* node = nodeFor(game, step)) game.tap(node);
    }
}

int fullHeartsShown(GameHarness& game) {
    return static_cast<int>(game.findAll([](const engine::Node* node) {
                                    auto* sprite = dynamic_cast<const engine::Sprite*>(node);
                                    return sprite && node->getTag() == GameScene::kTagHeart &&
                                           sprite->getSpriteFrameName() == "select_life_on.png" &&
                                           node->getOpacity() > 0;
                                })
                                .size());
}

bool videoPlaying() {
    return engine::Director::getInstance()->getRunningScene()->getChildByTag(engine::AdsAdColony::kVideoTag) != nullptr;
}

int musicPauses(GameHarness& game) {
    const auto& events = game.audio().events();
    return static_cast<int>(
        std::count_if(events.begin(), events.end(), [](const auto& e) { return e.operation == "pauseMusic"; }));
}

// To the board of the fixture stage, its target dialog opened from the pin.
const std::vector<Step> kToBoard = {wait(0.5f), pin(kFixtureStage), wait(0.6f), {Act::Play}, wait(1.1f)};
const std::vector<Step> kClear = {colour(kOrange), colour(kRed), wait(2.6f)};
// Two wasted turns, then the clear: four turns against a par of one is a failure.
const std::vector<Step> kFailWithParOne = {colour(kGreen), colour(kBlue), colour(kOrange), colour(kRed), wait(1.0f)};

std::vector<Step> join(std::initializer_list<std::vector<Step>> parts) {
    std::vector<Step> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A result button, then the settings popup's restart and the give-up dialog's OK during the switch.
std::vector<Step> giveUpDuringTheSwitchAfter(Act resultButton) {
    return join({kToBoard,
                 kClear,
                 {{resultButton},
                  wait(0.2f),
                  {Act::Settings},
                  wait(0.15f),
                  {Act::Restart},
                  wait(0.3f),
                  {Act::GiveUpOk},
                  wait(2.0f)}});
}

// A life comes back 0.25 s after play, while the heart's gain still runs when the board opens.
const std::vector<Step> kLifeBackJustBeforeTheBoard = {wait(0.5f),  pin(kFixtureStage),    wait(0.6f),  {Act::NextTick},
                                                       wait(0.75f), {Act::ClockJump, 600}, {Act::Play}, wait(1.5f)};

std::function<void(GameHarness&)> expectNoHeartOnTheStageFace(int lives) {
    return [lives](GameHarness& game) {
        EXPECT_EQ(PrivateUserDefault::getLife(), lives);
        EXPECT_EQ(fullHeartsShown(game), 0);
    };
}

void expectTheMapWithoutPopup(GameHarness& game) {
    EXPECT_EQ(game.hub()->getSettingLayer(), nullptr);
    EXPECT_EQ(game.hub()->getGameMode(), kGameModeSelection);
}

void expectNoPopupAndNoLifeSpent(GameHarness& game) {
    EXPECT_EQ(game.hub()->getSettingLayer(), nullptr);
    EXPECT_EQ(game.hub()->getNotifyLayer(), nullptr);
    EXPECT_EQ(PrivateUserDefault::getLife(), 5);
    EXPECT_EQ(PrivateUserDefault::getBestStage(), kFixtureStage);
    EXPECT_EQ(PrivateUserDefault::getStar(kFixtureStage), 3);
}

const Symptom kSymptoms[] = {
    {"SettingsDuringTheSwitchToTheFirstStage",
     {},
     {wait(0.5f), pin(1), wait(0.6f), {Act::Play}, wait(0.25f), {Act::Settings}, wait(2.75f), {Act::TapAt}, wait(1.0f)},
     [](GameHarness& game) {
         EXPECT_EQ(game.hub()->getSettingLayer(), nullptr);
         EXPECT_EQ(game.hub()->getTutorialLayer(), nullptr);
         // The guide has started: its first button, green, is the one that can be pressed.
         auto* green = static_cast<engine::MenuItem*>(nodeFor(game, colour(kGreen)));
         ASSERT_NE(green, nullptr);
         EXPECT_TRUE(green->isEnabled());
     }},
    {"PlayTwiceTheSecondOnAPin",
     {.bestStage = 1, .fixtureBest = 2},
     {wait(0.5f), pin(kFixtureStage), wait(0.6f), {Act::Play}, wait(0.2f), pin(1), wait(1.5f)},
     [](GameHarness& game) {
         EXPECT_EQ(game.hub()->getTargetLayer(), nullptr);
         EXPECT_NE(game.hub()->getGameLayer(), nullptr);
         EXPECT_EQ(PrivateUserDefault::getCurrentStage(), kFixtureStage);
     }},
    {"SettingsAndRestartRightAfterGivingUp",
     {.lives = 1, .lifeTimeAgo = 0, .bestStage = 1, .fixtureBest = 2},
     join({kToBoard,
           {colour(kGreen),
            wait(0.1f),
            {Act::Settings},
            wait(0.6f),
            {Act::Restart},
            wait(0.6f),
            {Act::GiveUpOk},
            wait(0.1f),
            {Act::Settings},
            wait(0.3f),
            {Act::Restart},
            wait(0.6f),
            {Act::GiveUpOk},
            wait(2.0f)}}),
     [](GameHarness& game) {
         EXPECT_EQ(PrivateUserDefault::getLife(), 0);
         EXPECT_EQ(game.hub()->getLifeLabel()->getString(), "0");
         EXPECT_EQ(game.hub()->getNotifyLayer(), nullptr);
         EXPECT_NE(game.hub()->getIAPLayer(), nullptr);
     }},
    {"GiveUpDuringTheSwitchAfterNext",
     {.bestStage = 1, .fixtureBest = 2},
     giveUpDuringTheSwitchAfter(Act::Next),
     expectNoPopupAndNoLifeSpent},
    {"GiveUpDuringTheSwitchAfterRetry",
     {.bestStage = 1, .fixtureBest = 2},
     giveUpDuringTheSwitchAfter(Act::Retry),
     expectNoPopupAndNoLifeSpent},
    {"SettingsBetweenTheClearingMoveAndTheResult",
     {.bestStage = 1, .fixtureBest = 2},
     join({kToBoard,
           {colour(kOrange),
            colour(kRed),
            wait(0.1f),
            {Act::Settings},
            wait(0.3f),
            {Act::NoPopup},
            wait(0.3f),
            {Act::Restart},
            wait(0.6f),
            {Act::GiveUpOk},
            wait(2.0f),
            {Act::Next},
            wait(2.0f)}}),
     [](GameHarness& game) {
         expectNoPopupAndNoLifeSpent(game);
         EXPECT_EQ(game.hub()->getClearLayer(), nullptr);
         EXPECT_EQ(game.hub()->getGameMode(), kGameModeSelection) << "Next led back to the map";
     }},
    {"SettingsBeforeTheRefillDialogAtLaunch",
     {.lives = 0, .lifeTimeAgo = 100},
     {wait(0.3f), {Act::Settings}, wait(1.0f)},
     [](GameHarness& game) {
         EXPECT_NE(game.hub()->getIAPLayer(), nullptr);
         EXPECT_EQ(game.hub()->getSettingLayer(), nullptr);
     }},
    {"SettingsRightAfterBackOnTheLastLife",
     {.lives = 1, .lifeTimeAgo = 0, .bestStage = 1, .fixtureBest = 1},
     join({kToBoard, kFailWithParOne, {{Act::Back}, wait(0.2f), {Act::Settings}, wait(1.5f)}}),
     [](GameHarness& game) {
         EXPECT_NE(game.hub()->getIAPLayer(), nullptr);
         EXPECT_EQ(game.hub()->getSettingLayer(), nullptr);
         EXPECT_EQ(PrivateUserDefault::getLife(), 0);
     }},
    {"SettingsDuringTheSwitchAfterNext",
     {.bestStage = 1, .fixtureBest = 2},
     join({kToBoard, kClear, {{Act::Next}, wait(0.2f), {Act::Settings}, wait(1.5f)}}),
     expectTheMapWithoutPopup},
    {"SettingsDuringTheSwitchAfterBack",
     {.lives = 3, .lifeTimeAgo = 0, .bestStage = 1, .fixtureBest = 1},
     join({kToBoard, kFailWithParOne, {{Act::Back}, wait(0.2f), {Act::Settings}, wait(1.5f)}}),
     expectTheMapWithoutPopup},
    {"PinTappedBetweenTheTargetDialogAndTheBoard",
     {.bestStage = 4},
     {wait(0.5f), pin(5), wait(0.6f), {Act::Play}, wait(0.3f), pin(3), wait(1.5f)},
     [](GameHarness& game) {
         EXPECT_EQ(game.hub()->getTargetLayer(), nullptr);
         EXPECT_NE(game.hub()->getGameLayer(), nullptr);
         EXPECT_EQ(PrivateUserDefault::getCurrentStage(), 5);
     }},
    {"SettingsBetweenTheTargetDialogAndTheBoard",
     {.bestStage = 4},
     {wait(0.5f), pin(5), wait(0.6f), {Act::Play}, wait(0.3f), {Act::Settings}, wait(1.5f)},
     [](GameHarness& game) {
         EXPECT_EQ(game.hub()->getSettingLayer(), nullptr);
         EXPECT_NE(game.hub()->getGameLayer(), nullptr);
     }},
    {"LifeBackJustBeforeTheBoardFromThreeLives",
     {.lives = 3, .lifeTimeAgo = 0, .bestStage = 1, .fixtureBest = 2},
     kLifeBackJustBeforeTheBoard,
     expectNoHeartOnTheStageFace(4)},
    {"LifeBackJustBeforeTheBoardFromFourLives",
     {.lives = 4, .lifeTimeAgo = 0, .bestStage = 1, .fixtureBest = 2},
     kLifeBackJustBeforeTheBoard,
     expectNoHeartOnTheStageFace(5)},
    {"PinBehindTheTargetDialog",
     {.bestStage = 2},
     {wait(0.5f), pin(1), wait(0.6f), pin(2), wait(0.5f)},
     [](GameHarness& game) {
         EXPECT_EQ(game.hub()->getTargetLayer(), nullptr);
         EXPECT_EQ(PrivateUserDefault::getCurrentStage(), 1);
     }},
    {"PinBehindTheSettingsPopup",
     {.bestStage = 2},
     {wait(0.5f), {Act::Settings}, wait(0.6f), pin(1), wait(0.5f)},
     [](GameHarness& game) {
         EXPECT_EQ(game.hub()->getSettingLayer(), nullptr);
         EXPECT_EQ(game.hub()->getTargetLayer(), nullptr);
     }},
    // Giving up the last life starts the switch back to the map; the refill dialog comes 0.75 s
    // later, while the cover still fades out, and its heart does nothing until the switch ends.
    // The dialog is still dropping in then, so Enter presses the heart.
    {"RefillHeartDuringTheSwitchAfterGivingUpTheLastLife",
     {.lives = 1, .lifeTimeAgo = 0, .bestStage = 1, .fixtureBest = 2},
     join({kToBoard,
           {colour(kGreen),
            wait(0.1f),
            {Act::Settings},
            wait(0.6f),
            {Act::Restart},
            wait(0.6f),
            {Act::GiveUpOk},
            wait(0.85f),
            {Act::Enter},
            wait(0.5f)}}),
     [](GameHarness& game) {
         EXPECT_NE(game.hub()->getIAPLayer(), nullptr);
         EXPECT_FALSE(videoPlaying());
         EXPECT_EQ(musicPauses(game), 0);
     }},
    {"RefillHeartWhileItSlidesOut",
     {.lives = 0, .lifeTimeAgo = 598},
     {wait(1.5f), {Act::SlidingOut}, {Act::Heart}, wait(1.0f)},
     [](GameHarness& game) {
         EXPECT_EQ(game.hub()->getIAPLayer(), nullptr);
         EXPECT_FALSE(videoPlaying());
         EXPECT_EQ(musicPauses(game), 0);
     }},
};

class TouchTiming : public testing::TestWithParam<Symptom> {};

TEST_P(TouchTiming, NothingActsOutOfTurn) {
    const Symptom& symptom = GetParam();
    GameHarness game;
    if (symptom.setup.fixtureBest >= 0) game.writeStage(kFixtureStage, kTwoMoveBoard, symptom.setup.fixtureBest);
    PrivateUserDefault::setLife(symptom.setup.lives);
    if (symptom.setup.lifeTimeAgo >= 0)
        PrivateUserDefault::setLifeTime(static_cast<int>(game.now()) - symptom.setup.lifeTimeAgo);
    PrivateUserDefault::setBestStage(symptom.setup.bestStage);
    ASSERT_TRUE(game.launch());
    PlayWatch watch(game);
    for (const Step& step : symptom.steps) {
        perform(game, step);
        EXPECT_EQ(watch.observe(), "");
    }
    symptom.expect(game);
    game.advance(3.0f);
    EXPECT_EQ(watch.observe(), "");
    EXPECT_EQ(watch.checkSettled(), "");
}

INSTANTIATE_TEST_SUITE_P(Symptoms, TouchTiming, testing::ValuesIn(kSymptoms),
                         [](const testing::TestParamInfo<Symptom>& info) { return std::string(info.param.name); });

}  // namespace
