// The settings popup, the give-up dialog and the lives refill dialog in the real game, with the
// desktop stand-in ad network playing its placeholder video.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/RecordingAudioBackend.h"
#include "engine/plugin/AdsAdColony.h"
#include "engine/plugin/HostActivity.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/MenuItemToggle.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/board/GameLayer.h"
#include "game/dialogs/IAPLayer.h"
#include "game/menus/SettingLayer.h"
#include "game/save/PrivateUserDefault.h"
#include "game/scene/GameScene.h"
#include "game/scene/NotificationLayer.h"
#include "tests/game/support/GameHarness.h"

namespace {

constexpr float kDropIn = 0.6f;  // a dialog has come to rest
// The number of the small board written for these tests and then opened from the map.
constexpr int kStage = 2;

// Records the share texts the game hands to the host.
struct SharingHost : engine::HostActivity {
    // The list belongs to the test, not to the host. The engine takes over the host object, so the
    // test reads the texts through its own vector and must keep it alive until the host is
    // replaced.
    explicit SharingHost(std::vector<std::string>* texts) : shared(texts) {}
    void launchTwitter(const std::string& text) override { shared->push_back(text); }
    std::vector<std::string>* shared;
};

// Records the requests for the host's own screens: more apps, the ranking, alerts.
struct ScreensHost : engine::HostActivity {
    explicit ScreensHost(std::vector<std::string>* requests) : requests(requests) {}
    void showApplipromotion() override { requests->push_back("more apps"); }
    void showLeaderboard() override { requests->push_back("ranking"); }
    void showAlert(const std::string& title, const std::string& message) override {
        // The title goes in quotes even when it is empty, so an untitled alert starts with "alert
        // '' " and a test can tell title from message.
        requests->push_back("alert '" + title + "' " + message);
    }
    std::vector<std::string>* requests;
};

// Reads the pictures a menu shows, in child order. A toggle is replaced by its selected item
// first, so the name follows its current state. Each child must be a sprite item or a toggle of
// them, since the cast result is used without a null check.
std::vector<std::string> frameNamesOf(const engine::Node* menu) {
    std::vector<std::string> names;
    for (const engine::Node* item : menu->getChildren()) {
        const engine::Node* shown = item;
        if (auto* toggle = dynamic_cast<const engine::MenuItemToggle*>(item)) shown = toggle->getSelectedItem();
        auto* sprite = dynamic_cast<const engine::MenuItemSprite*>(shown);
        names.push_back(static_cast<engine::Sprite*>(sprite->getNormalImage())->getSpriteFrameName());
    }
    return names;
}

// World y grows upwards, so each item's middle must be lower than that of the item before it. Two
// items at the same height fail; a menu with one item or none passes.
bool strictlyTopToBottom(const engine::Node* menu) {
    const auto& items = menu->getChildren();
    for (size_t i = 1; i < items.size(); ++i) {
        if (items[i]->getWorldBoundingBox().getMidY() >= items[i - 1]->getWorldBoundingBox().getMidY()) return false;
    }
    return true;
}

// Both fields must match exactly. Events that concern no particular file, such as stopping or
// pausing the music, are looked up with an empty file name.
int countEvents(const engine::RecordingAudioBackend& audio, const std::string& operation, const std::string& file) {
    return static_cast<int>(std::count_if(audio.events().begin(), audio.events().end(), [&](const auto& event) {
        return event.operation == operation && event.file == file;
    }));
}

// A launched game, optionally with a stage open.
class Game {
public:
    // Writing the stage replaces the harness's runner, so it has to come before the launch. The
    // lives and the start time are also stored first, so that the game finds them when it starts.
    // With lifeTimeAgo at 100 the waiting period began 100 s before now; a negative value stores
    // no start time.
    explicit Game(int lives = 5, int lifeTimeAgo = -1) {
        game.writeStage(kStage, {{1, 2, 3}, {2, 3, 1}, {3, 1, 2}}, 4);
        PrivateUserDefault::setLife(lives);
        if (lifeTimeAgo >= 0) PrivateUserDefault::setLifeTime(static_cast<int>(game.now()) - lifeTimeAgo);
        EXPECT_TRUE(game.launch());
        game.advance(0.1f);
    }
    // The current stage is stored before the hub is asked to bring up the board. A failed
    // assertion leaves just this helper, so the calling test goes on.
    void openStage() {
        PrivateUserDefault::setCurrentStage(kStage);
        hub()->showBackOfGameLayer(true, false);
        game.advance(1.1f);
        ASSERT_NE(hub()->getGameLayer(), nullptr);
    }
    // Colours count from 1 while the button tags count from kTagFirstButton, hence the minus one:
    // colour 2 is the tag kTagFirstButton + 1.
    engine::Node* colourButton(int colour) {
        return game.hubChild({GameScene::kTagGame, GameLayer::kTagButtonMenu, GameLayer::kTagFirstButton + colour - 1});
    }
    // Waits for the popup to come to rest, because taps are aimed at where an item is at that
    // moment.
    void tapSettings() {
        game.tap(game.hubChild({GameScene::kTagHeaderMenu})->getChildren().front());
        game.advance(kDropIn);
    }
    engine::Node* settingMenu() { return game.hubChild({GameScene::kTagSetting, SettingLayer::kTagMenu}); }
    // Needs the popup to be open, as settingMenu() gives null otherwise. An index past the last
    // item throws instead of reading beyond the list.
    engine::Node* settingItem(size_t index) { return settingMenu()->getChildren().at(index); }
    GameScene* hub() { return game.hub(); }

    GameHarness game;
};

TEST(SettingsPopup, TheMapFaceHasFourButtonsAndTheStageFaceTwo) {
    Game map;
    map.tapSettings();
    ASSERT_NE(map.hub()->getSettingLayer(), nullptr);
    EXPECT_EQ(frameNamesOf(map.settingMenu()),
              (std::vector<std::string>{"select_setting_twitter.png", "select_setting_sounds.png",
                                        "select_setting_moreapps.png", "setting_gamecenter.png"}));
    EXPECT_TRUE(strictlyTopToBottom(map.settingMenu()));
    EXPECT_EQ(static_cast<engine::Sprite*>(map.game.hubChild({GameScene::kTagSetting, SettingLayer::kTagBoard}))
                  ->getSpriteFrameName(),
              "stage_setting_board.png");

    // Both games look up their hub through the same shared accessor, so the checks on the map are
    // finished before this second game is launched.
    Game stage;
    stage.openStage();
    stage.tapSettings();
    EXPECT_EQ(frameNamesOf(stage.settingMenu()),
              (std::vector<std::string>{"main_pause_resume.png", "main_pause_restart.png"}));
    EXPECT_TRUE(strictlyTopToBottom(stage.settingMenu()));
    // The board's colour buttons wait while the popup is open ...
    stage.game.tap(stage.colourButton(2));
    EXPECT_EQ(stage.hub()->getTurn(), 0);
    // ... and work again once resume has closed it.
    stage.game.tap(stage.settingItem(0));
    stage.game.advance(0.5f);
    EXPECT_EQ(stage.hub()->getSettingLayer(), nullptr);
    stage.game.tap(stage.colourButton(2));
    EXPECT_EQ(stage.hub()->getTurn(), 1);
}

TEST(SettingsPopup, TheSoundToggleStoresTheSwitchAndStopsOrStartsTheMusic) {
    Game map;
    map.tapSettings();
    auto* toggle = dynamic_cast<engine::MenuItemToggle*>(map.settingItem(1));
    ASSERT_NE(toggle, nullptr);
    // Index 0 is the on state, which a new save starts with; the later log line with selected:1 is
    // therefore the switch to off.
    ASSERT_EQ(toggle->getSelectedIndex(), 0u);
    // On and off each show a picture of their own, untinted: off is not a greyed-out on.
    auto shown = [&] {
        auto* item = static_cast<engine::MenuItemSprite*>(toggle->getSelectedItem());
        auto* picture = static_cast<engine::Sprite*>(item->getNormalImage());
        EXPECT_EQ(picture->getColor(), engine::Color3B::WHITE);
        return picture->getSpriteFrameName();
    };
    EXPECT_EQ(shown(), "select_setting_sounds.png");

    // Forgets the sounds of the launch and of opening the popup, so the counts below belong to
    // this one tap.
    map.game.audio().clear();
    map.game.tap(toggle);
    EXPECT_FALSE(PrivateUserDefault::getSound());
    EXPECT_EQ(shown(), "select_setting_sounds_off.png");
    EXPECT_EQ(countEvents(map.game.audio(), "stopMusic", ""), 1);
    // The tap that turns sound off makes no click itself, while the tap that turns it on again
    // does: the effect follows the new state of the switch.
    EXPECT_TRUE(map.game.audio().playedEffects().empty());
    EXPECT_TRUE(map.game.logContains("soundTapped toggle.selected:1"));

    map.game.audio().clear();
    map.game.tap(toggle);
    EXPECT_TRUE(PrivateUserDefault::getSound());
    EXPECT_EQ(shown(), "select_setting_sounds.png");
    EXPECT_EQ(map.game.audio().playedEffects(), std::vector<std::string>{"main_se_btn.mp3"});
    ASSERT_EQ(countEvents(map.game.audio(), "playMusic", "main_se_bgm.mp3"), 1);
    EXPECT_TRUE(map.game.audio().isMusicPlaying());
    EXPECT_NE(map.hub()->getSettingLayer(), nullptr);  // the popup stays open
}

TEST(SettingsPopup, ShareHandsTheBestStageToTheHostInJapanese) {
    // A best stage of 0 is the case of a player who has cleared nothing: the text is still sent,
    // with the 0 in it.
    for (int best : {0, 12}) {
        std::vector<std::string> shared;
        Game map;
        // The host is put in after the launch and taken out before the list it writes to goes out
        // of scope at the end of each round.
        engine::HostActivity::setInstance(std::make_unique<SharingHost>(&shared));
        PrivateUserDefault::setBestStage(best);
        map.tapSettings();
        map.game.tap(map.settingItem(0));
        engine::HostActivity::setInstance(nullptr);
        EXPECT_EQ(shared, std::vector<std::string>{"ベストスコア" + std::to_string(best) +
                                                   " Android アプリゲーム「テソリン」 #テソリン"});
        EXPECT_NE(map.hub()->getSettingLayer(), nullptr);
    }
}

// Where there is no Java host, the host shows these screens (the desktop says what a phone would).
TEST(SettingsPopup, MoreAppsAndRankingAskTheHostForItsScreens) {
    std::vector<std::string> requests;
    Game map;
    engine::HostActivity::setInstance(std::make_unique<ScreensHost>(&requests));
    map.tapSettings();
    // Items 2 and 3 of the map face are more apps and the ranking. The expected list also fixes
    // the order, so a request sent twice or by the wrong button fails.
    map.game.tap(map.settingItem(2));
    map.game.tap(map.settingItem(3));
    engine::HostActivity::setInstance(nullptr);
    EXPECT_EQ(requests, (std::vector<std::string>{"more apps", "ranking"}));
}

TEST(SettingsPopup, RestartAsksToGiveUpOnlyAfterATurn) {
    // With no turn played, restart goes straight ahead and no dialog appears. After one turn the
    // same button brings up the give-up dialog. The settings popup closes and a board is present
    // in both cases.
    for (int turns : {0, 1}) {
        SCOPED_TRACE(turns);
        Game stage;
        stage.openStage();
        if (turns) stage.game.tap(stage.colourButton(2));
        ASSERT_EQ(stage.hub()->getTurn(), turns);
        stage.tapSettings();
        stage.game.tap(stage.settingItem(1));
        stage.game.advance(0.5f);
        EXPECT_EQ(stage.hub()->getSettingLayer(), nullptr);
        EXPECT_EQ(stage.hub()->getNotifyLayer() != nullptr, turns > 0);
        EXPECT_NE(stage.hub()->getGameLayer(), nullptr);
    }
}

// Plays one turn, opens the give-up dialog through settings and restart, and confirms.
void giveUp(Game& stage) {
    stage.openStage();
    stage.game.tap(stage.colourButton(2));
    stage.tapSettings();
    stage.game.tap(stage.settingItem(1));
    stage.game.advance(kDropIn);
    ASSERT_NE(stage.hub()->getNotifyLayer(), nullptr);
    stage.game.tap(stage.game.hubChild({GameScene::kTagNotify, NotificationLayer::kTagMenu})->getChildren().front());
}

TEST(GiveUp, ConfirmingSpendsALifeAndStartsTheClockOnlyFromFull) {
    // Going from 5 to 4 leaves the full count, so a new period begins. Going from 3 to 2 happens
    // inside a running period, whose start must stay, or the player would lose the time already
    // waited. Going from 1 to 0 also offers the refill.
    struct Case {
        int lives;
        int livesAfter;
        bool clockStartsNow;
        bool refillOffered;
    };
    constexpr int kEarlierStartAgo = 100;
    for (const Case& c : {Case{5, 4, true, false}, Case{3, 2, false, false}, Case{1, 0, false, true}}) {
        SCOPED_TRACE(c.lives);
        Game stage(c.lives, kEarlierStartAgo);
        // The start lies 100 s back and the clock moves on a little more before giving up, so an
        // untouched start time cannot be mistaken for a fresh one.
        const int earlierStart = PrivateUserDefault::getLifeTime();
        stage.game.advance(2.0f);
        giveUp(stage);
        EXPECT_EQ(PrivateUserDefault::getLife(), c.livesAfter);
        EXPECT_EQ(PrivateUserDefault::getLifeTime(),
                  c.clockStartsNow ? static_cast<int>(stage.game.now()) : earlierStart);
        // The two short steps pin the moment of the offer: at 0.7 s after the tap there is no
        // refill dialog yet in any case, and at 0.8 s it is there if the last life went.
        stage.game.advance(0.7f);
        EXPECT_EQ(stage.hub()->getIAPLayer(), nullptr);
        stage.game.advance(0.1f);
        EXPECT_EQ(stage.hub()->getIAPLayer() != nullptr, c.refillOffered);
        stage.game.advance(1.0f);
        EXPECT_EQ(stage.hub()->getGameLayer(), nullptr);  // back on the map
        EXPECT_EQ(stage.hub()->getNotifyLayer(), nullptr);
    }
}

TEST(GiveUp, TwoQuickTapsOnTheButtonSpendOneLife) {
    Game stage(3, 100);
    giveUp(stage);
    // No time has been advanced since the first tap, so the dialog is still there to be hit. A
    // second deduction would leave 1 life instead of 2.
    stage.game.tap(stage.game.hubChild({GameScene::kTagNotify, NotificationLayer::kTagMenu})->getChildren().front());
    EXPECT_EQ(PrivateUserDefault::getLife(), 2);
}

// The countdown label of the open refill dialog, kept alive past the dialog's removal.
engine::Label* retainedCountdown(Game& game) {
    auto* countdown = static_cast<engine::Label*>(game.game.hubChild({GameScene::kTagIAP, IAPLayer::kTagCountdown}));
    countdown->retain();
    return countdown;
}

TEST(RefillDialog, CountsDownToTheNextLifeAndClosesAtZero) {
    Game game(0, 100);
    game.game.advance(0.75f);
    ASSERT_NE(game.hub()->getIAPLayer(), nullptr);
    engine::Label* countdown = retainedCountdown(game);
    // 08:20 is 500 s, which with the 100 s already gone makes a period of 600 s. A second later
    // 499 s are left, shown as 08:19.
    EXPECT_EQ(countdown->getString(), "08:20");
    game.game.advance(1.0f);
    EXPECT_EQ(countdown->getString(), "08:19");
    // This stops just short of the end: about 0.85, 1 and 498 s have passed since the launch, so
    // the 500 s are not quite over. The next 2 s carry the clock past zero.
    game.game.advance(498.0f);
    EXPECT_NE(game.hub()->getIAPLayer(), nullptr);
    game.game.advance(2.0f);
    EXPECT_EQ(countdown->getString(), "00:00");
    EXPECT_EQ(game.hub()->getIAPLayer(), nullptr);
    EXPECT_EQ(PrivateUserDefault::getLife(), 1);  // the hub's clock gave the life back
    // Gives back the reference taken by retainedCountdown(), after the last read of the label.
    countdown->release();
}

TEST(RefillDialog, WithNoRunningPeriodClosesAtTheFirstTick) {
    // No start time is stored, so there is no period to count and the label shows zero at once.
    // The dialog does not close on opening, though: it is still up 0.9 s later and gone after
    // another 0.4 s.
    Game game(0, -1);
    ASSERT_EQ(PrivateUserDefault::getLifeTime(), 0);
    game.game.advance(0.75f);
    ASSERT_NE(game.hub()->getIAPLayer(), nullptr);
    EXPECT_EQ(
        static_cast<engine::Label*>(game.game.hubChild({GameScene::kTagIAP, IAPLayer::kTagCountdown}))->getString(),
        "00:00");
    game.game.advance(0.9f);
    EXPECT_NE(game.hub()->getIAPLayer(), nullptr);
    game.game.advance(0.4f);
    EXPECT_EQ(game.hub()->getIAPLayer(), nullptr);
}

// The video hangs on the running scene and not on the refill dialog, so it can outlast the dialog.
// Gives null when no video is playing.
engine::Node* runningVideo() {
    return engine::Director::getInstance()->getRunningScene()->getChildByTag(engine::AdsAdColony::kVideoTag);
}

// Opens the refill dialog with no life and a period started 100 s ago, and taps its heart.
void watchVideo(Game& game) {
    // The first part lets the dialog open and the second lets it come to rest, so that the tap
    // lands on the heart.
    game.game.advance(0.75f + kDropIn);
    ASSERT_NE(game.hub()->getIAPLayer(), nullptr);
    // Clearing here also serves the callers: the resumeMusic events they count later are those
    // since the video was asked for.
    game.game.audio().clear();
    game.game.tap(game.game.hubChild({GameScene::kTagIAP, IAPLayer::kTagHeartMenu})->getChildren().front());
    ASSERT_NE(runningVideo(), nullptr);
    EXPECT_EQ(countEvents(game.game.audio(), "pauseMusic", ""), 1);
}

TEST(RefillDialog, AWatchedVideoRefillsTheLivesAndCloses) {
    Game game(0, 100);
    const int start = PrivateUserDefault::getLifeTime();
    watchVideo(game);
    // The placeholder runs for 5 s. At 4.5 s nothing may have been granted yet; at 5.5 s it has
    // ended and the lives are full.
    game.game.advance(4.5f);
    EXPECT_EQ(PrivateUserDefault::getLife(), 0);
    game.game.advance(1.0f);
    EXPECT_EQ(runningVideo(), nullptr);
    EXPECT_EQ(PrivateUserDefault::getLife(), 5);
    // The refill raises the count but leaves the stored start of the period as it was.
    EXPECT_EQ(PrivateUserDefault::getLifeTime(), start);
    EXPECT_EQ(game.hub()->getLifeLabel()->getString(), "5");
    EXPECT_EQ(countEvents(game.game.audio(), "resumeMusic", ""), 1);
    game.game.advance(0.3f);
    EXPECT_EQ(game.hub()->getIAPLayer(), nullptr);
}

// Finds the video's first menu and takes its first item. A video must be running; null means that
// it has no menu among its direct children.
engine::Node* skipButton() {
    for (engine::Node* child : runningVideo()->getChildren()) {
        if (dynamic_cast<engine::Menu*>(child)) return child->getChildren().front();
    }
    return nullptr;
}

TEST(RefillDialog, ASkippedVideoLeavesTheDialogOpen) {
    Game game(0, 100);
    watchVideo(game);
    game.game.advance(1.0f);
    ASSERT_NE(skipButton(), nullptr);
    game.game.tap(skipButton());
    game.game.advance(0.1f);
    EXPECT_EQ(runningVideo(), nullptr);
    EXPECT_TRUE(game.game.logContains("IAPLayer::showVideoAdCallbackDidFinishVideoFailed"));
    EXPECT_EQ(countEvents(game.game.audio(), "resumeMusic", ""), 1);
    EXPECT_EQ(PrivateUserDefault::getLife(), 0);
    // Waits well beyond the 0.3 s in which a watched video's dialog is gone, so a late close would
    // be noticed.
    game.game.advance(1.0f);
    EXPECT_NE(game.hub()->getIAPLayer(), nullptr);
}

TEST(RefillDialog, AFailedVideoHandsItsAlertToTheHost) {
    std::vector<std::string> requests;
    Game game(0, 100);
    engine::HostActivity::setInstance(std::make_unique<ScreensHost>(&requests));
    watchVideo(game);
    game.game.advance(1.0f);
    ASSERT_NE(skipButton(), nullptr);
    game.game.tap(skipButton());
    game.game.advance(0.1f);
    engine::HostActivity::setInstance(nullptr);
    ASSERT_EQ(requests.size(), 1u);
    // Searching backwards from position 0 can match at the very start and nowhere else, so this
    // tests for a prefix: an alert with an empty title.
    EXPECT_EQ(requests[0].rfind("alert '' ", 0), 0u) << requests[0];
    EXPECT_NE(requests[0].find("\n"), std::string::npos) << "the message keeps its two lines";
}

// The texts of the running video as the player sees them: white or light on black, opaque.
std::vector<std::string> shownVideoTexts() {
    std::vector<std::string> texts;
    std::function<void(const engine::Node*)> walk = [&](const engine::Node* node) {
        // A hidden node ends the walk for its whole branch, since its children are not drawn
        // either.
        if (!node->isVisible()) return;
        if (auto* label = dynamic_cast<const engine::Label*>(node)) {
            // The displayed colour and opacity include what the parents pass down. A label that is
            // white itself but dimmed by its parent is left out, as is one with any channel below
            // 150.
            const engine::Color3B colour = label->getDisplayedColor();
            if (colour.r >= 150 && colour.g >= 150 && colour.b >= 150 && label->getDisplayedOpacity() == 255) {
                texts.push_back(label->getString());
            }
        }
        for (const engine::Node* child : node->getChildren()) walk(child);
    };
    walk(runningVideo());
    return texts;
}

// Gives an empty string both when there is no note and when the note holds no label, so an empty
// result means that no text was found.
std::string outcomeNote() {
    engine::Node* note =
        engine::Director::getInstance()->getRunningScene()->getChildByTag(engine::AdsAdColony::kOutcomeTag);
    if (!note) return "";
    for (engine::Node* child : note->getChildren()) {
        if (auto* label = dynamic_cast<engine::Label*>(child)) return label->getString();
    }
    return "";
}

// The stand-in video shows its title, countdown and skip button readable on black, and a
// short note says how it ended; the note goes by itself.
TEST(RefillDialog, TheStandInVideoIsReadableAndSaysHowItEnded) {
    Game watched(0, 100);
    watchVideo(watched);
    watched.game.advance(1.0f);
    // One second into the 5 s video the countdown reads 4. The texts come in child order, so the
    // order of this list matters too.
    EXPECT_EQ(shownVideoTexts(),
              (std::vector<std::string>{"Rewarded video", "Watch to the end for your reward", "4", "Skip"}));
    // Takes the video to 5.1 s, just past its end, while the note is still up.
    watched.game.advance(4.1f);
    EXPECT_EQ(outcomeNote(), "Video watched");
    watched.game.advance(2.0f);
    EXPECT_EQ(outcomeNote(), "");

    Game skipped(0, 100);
    watchVideo(skipped);
    skipped.game.tap(skipButton());
    skipped.game.advance(0.1f);
    EXPECT_EQ(outcomeNote(), "Video skipped");
}

TEST(RefillDialog, AResultAfterTheDialogClosedReachesNothing) {
    Game game(0, 100);
    watchVideo(game);
    // The hub's clock or anything else gives a life back while the video runs.
    PrivateUserDefault::setLife(1);
    game.game.advance(1.5f);
    ASSERT_EQ(game.hub()->getIAPLayer(), nullptr);
    EXPECT_EQ(countEvents(game.game.audio(), "resumeMusic", ""), 1);  // the paused music is back
    ASSERT_NE(runningVideo(), nullptr);
    game.game.advance(4.0f);  // the video ends and reports it was shown
    EXPECT_EQ(runningVideo(), nullptr);
    EXPECT_EQ(PrivateUserDefault::getLife(), 1);
    EXPECT_FALSE(game.game.logContains("IAPLayer::showVideoAdCallbackDidFinishVideoSucceeded"));
    // The ad side still reports its result, so the silence of the dialog's callback is not due to
    // a video that never finished.
    EXPECT_TRUE(game.game.logContains("onAdColonyAdAttemptFinished, adShown: 1"));
}

}  // namespace

namespace {

// Collects a node's own text before those of its children, hidden labels included. The root must
// not be null.
std::vector<std::string> labelTexts(const engine::Node* root) {
    std::vector<std::string> texts;
    if (auto* label = dynamic_cast<const engine::Label*>(root)) texts.push_back(label->getString());
    for (const engine::Node* child : root->getChildren()) {
        for (auto& text : labelTexts(child)) texts.push_back(text);
    }
    return texts;
}

// Compares whole texts but ignores their order and any extra ones, so changing labels such as the
// countdown need not be listed.
bool hasAll(const std::vector<std::string>& texts, const std::vector<std::string>& wanted) {
    return std::all_of(wanted.begin(), wanted.end(),
                       [&](const std::string& w) { return std::find(texts.begin(), texts.end(), w) != texts.end(); });
}

TEST(DialogTexts, FollowTheDeviceLanguage) {
    struct Case {
        std::string language;
        std::vector<std::string> giveUp;
        std::vector<std::string> refill;
    };
    const std::vector<Case> cases = {
        {"ja",
         {"あきらめる", "本当によろしいですか？", "ライフが1つなくなるよ。"},
         {"ライフを満タンにする", "ライフが回復するまでの時間", "動画を見る", "無料"}},
        {"en",
         {"Restart game", "Are you sure?", "Life will count down."},
         {"Refill Lives", "Until Your Next Life", "Watch video to get a refill", "Free"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // Uses the harness directly because the language has to be given when it is made, which
        // Game has no parameter for.
        GameHarness game({.language = c.language});
        game.writeStage(kStage, {{1, 2}, {2, 1}}, 2);
        PrivateUserDefault::setLife(0);
        PrivateUserDefault::setLifeTime(static_cast<int>(game.now()) - 100);
        ASSERT_TRUE(game.launch());
        game.advance(1.0f);
        ASSERT_NE(game.hub()->getIAPLayer(), nullptr);
        EXPECT_TRUE(hasAll(labelTexts(game.hub()->getIAPLayer()), c.refill));
        // One dialog at a time: the give-up dialog waits until the refill dialog has gone.
        game.hub()->showNotifyLayer();
        EXPECT_EQ(game.hub()->getNotifyLayer(), nullptr);
        // The new life closes the refill dialog, and within the same second the give-up dialog
        // asked for earlier takes its place without a second request.
        PrivateUserDefault::setLife(1);
        game.advance(1.0f);
        EXPECT_EQ(game.hub()->getIAPLayer(), nullptr);
        ASSERT_NE(game.hub()->getNotifyLayer(), nullptr);
        EXPECT_TRUE(hasAll(labelTexts(game.hub()->getNotifyLayer()), c.giveUp));
    }
}

TEST(GiveUp, TappingOutsideTheButtonBacksOutWithoutSpendingALife) {
    Game stage(3, 100);
    stage.openStage();
    stage.game.tap(stage.colourButton(2));
    stage.hub()->showNotifyLayer();
    stage.game.advance(kDropIn);
    stage.game.tap(engine::Vec2(10, 10));
    stage.game.tap(engine::Vec2(12, 12));  // a second tap while it slides away changes nothing
    stage.game.advance(0.5f);
    EXPECT_EQ(stage.hub()->getNotifyLayer(), nullptr);
    EXPECT_EQ(PrivateUserDefault::getLife(), 3);
    // One turn was played before the dialog opened. Reaching 2 shows that the same board goes on,
    // without a restart, and takes taps again.
    stage.game.tap(stage.colourButton(3));
    EXPECT_EQ(stage.hub()->getTurn(), 2);
}

}  // namespace
