// The stage map and the dialogs over it, driven through the real game.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>

#include "engine/platform/Log.h"
#include "engine/platform/RecordingAudioBackend.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/ScrollView.h"
#include "engine/scene/Sprite.h"
#include "game/menus/SelectionLayer.h"
#include "game/menus/TargetLayer.h"
#include "game/save/PrivateUserDefault.h"
#include "game/scene/GameScene.h"
#include "tests/game/support/GameHarness.h"

namespace {
// Looks the scroll view up by tag on the current hub at each call, so no pointer outlives a
// relaunch or a second harness. The cast is unchecked: kTagScrollView must stay the tag of a
// ScrollView, and the game must have been launched.
engine::ScrollView* mapView(GameHarness& game) {
    return static_cast<engine::ScrollView*>(
        game.hub()->getSelectionLayer()->getChildByTag(SelectionLayer::kTagScrollView));
}

// Every pin item of a stage, oldest first.
std::vector<engine::MenuItemSprite*> pinsOf(GameHarness& game, int stage) {
    std::vector<engine::MenuItemSprite*> pins;
    // The strip's children are menus and the pins are the items in them, tagged with their stage
    // number. A stage has two pins once updateUnlockedStage has laid a fresh one over the old, so
    // front() is the old pin and back() the one on top.
    for (engine::Node* menu : mapView(game)->getContainer()->getChildByTag(SelectionLayer::kTagStrip)->getChildren()) {
        for (engine::Node* item : menu->getChildren()) {
            if (item->getTag() == stage) pins.push_back(static_cast<engine::MenuItemSprite*>(item));
        }
    }
    // Empty for a stage without a pin, such as 101. Calling front() or back() on that result is
    // undefined, so tests that expect two pins assert the size first.
    return pins;
}

// The frame name of the normal image tells an open pin from a locked one; stars, stick and marker
// are child sprites, read through spriteFrames.
std::string pictureOf(const engine::MenuItemSprite* pin) {
    return static_cast<engine::Sprite*>(pin->getNormalImage())->getSpriteFrameName();
}

// Looks at direct children and leaves out deeper ones. Their order is kept, which numberOf relies
// on when it takes the first label.
template <class T>
std::vector<T*> childrenOfType(const engine::Node* node) {
    std::vector<T*> found;
    for (engine::Node* child : node->getChildren()) {
        if (auto* typed = dynamic_cast<T*>(child)) found.push_back(typed);
    }
    return found;
}

// The pin's first label is taken as its number. A pin without a label would make front()
// undefined.
engine::Label* numberOf(const engine::MenuItemSprite* pin) { return childrenOfType<engine::Label>(pin).front(); }

std::vector<std::string> spriteFrames(const engine::Node* pin) {
    std::vector<std::string> frames;
    for (auto* sprite : childrenOfType<engine::Sprite>(pin)) frames.push_back(sprite->getSpriteFrameName());
    return frames;
}

// Null when the pin carries no marker, so callers assert on the result before they read its place.
engine::Node* markerOf(const engine::Node* pin) {
    for (engine::Node* child : pin->getChildren()) {
        auto* sprite = dynamic_cast<engine::Sprite*>(child);
        if (sprite && sprite->getSpriteFrameName() == "select_stage_pin.png") return sprite;
    }
    return nullptr;
}

bool contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// A finger down at from, moving every frame, up at to after seconds.
void drag(GameHarness& game, const engine::Vec2& from, const engine::Vec2& to, float seconds) {
    using Phase = engine::EventDispatcher::Phase;
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    // The same touch id 1 goes through all three phases, so the dispatcher sees one finger from
    // press to release.
    dispatcher->dispatchTouch(Phase::BEGAN, 1, from);
    // At least one step, so a drag shorter than a frame still sends a move and the division below
    // has no zero divisor.
    const int frames = std::max(1, static_cast<int>(seconds / engine::HeadlessRunner::FRAME));
    for (int frame = 1; frame <= frames; ++frame) {
        game.advance(engine::HeadlessRunner::FRAME);
        // Moves are spread evenly and the last one lands on the end point: with 4 frames they
        // stand at 1/4, 1/2, 3/4 and the whole way. The release that follows at the same point
        // therefore adds no further movement.
        dispatcher->dispatchTouch(Phase::MOVED, 1, from + (to - from) * (static_cast<float>(frame) / frames));
    }
    dispatcher->dispatchTouch(Phase::ENDED, 1, to);
    game.advance(engine::HeadlessRunner::FRAME);
}

// Counts the button sounds recorded since the last audio().clear(), so a test clears the recorder
// just before the taps it wants to count.
long buttonSounds(GameHarness& game) {
    const std::vector<std::string> effects = game.audio().playedEffects();
    return std::count(effects.begin(), effects.end(), "main_se_btn.mp3");
}

float winHeight() { return engine::Director::getInstance()->getWinSize().height; }
}  // namespace

TEST(StageMap, FreshSaveOpensOnlyPinOneAndShowsTheLowerEnd) {
    GameHarness game;
    ASSERT_TRUE(game.launch());
    game.advance(0.1f);
    SelectionLayer* map = game.hub()->getSelectionLayer();
    const float unit = map->getPinUnit();
    // With a unit of 0 the position check on the number below would compare against the corner (0,
    // 0) and prove nothing.
    ASSERT_GT(unit, 0);

    engine::MenuItemSprite* pin1 = pinsOf(game, 1).front();
    EXPECT_TRUE(pin1->isEnabled());
    EXPECT_EQ(pictureOf(pin1), "select_stage_unlocked.png");
    EXPECT_EQ(numberOf(pin1)->getColor(), engine::Color3B::WHITE);
    EXPECT_EQ(numberOf(pin1)->getPosition(), engine::Vec2(unit / 2, unit / 2));
    EXPECT_TRUE(contains(spriteFrames(pin1), "select_stage_pin.png"));
    EXPECT_FALSE(contains(spriteFrames(pin1), "select_stick.png"));
    for (int stage = 2; stage <= SelectionLayer::kStageCount; ++stage) {
        engine::MenuItemSprite* pin = pinsOf(game, stage).front();
        EXPECT_FALSE(pin->isEnabled()) << stage;
        EXPECT_EQ(pictureOf(pin), "select_stage_locked.png") << stage;
        EXPECT_EQ(numberOf(pin)->getColor(), engine::Color3B::GRAY) << stage;
        EXPECT_TRUE(contains(spriteFrames(pin), "select_stick.png")) << stage;
    }
    // At this offset a point 8% up the content stands one window height above the view's lower
    // edge, since 0.08 * height + offset gives winHeight.
    EXPECT_FLOAT_EQ(mapView(game)->getContentOffset().y, winHeight() - 0.08f * map->getContentHeight());
    // find_if reaching the end means that no log line names SelectionLayer, so building the map
    // raised no complaint.
    EXPECT_TRUE(game.logLines().end() ==
                std::find_if(game.logLines().begin(), game.logLines().end(),
                             [](const std::string& line) { return line.find("SelectionLayer") != std::string::npos; }));
}

TEST(StageMap, FiveClearedStagesShowTheirStarsAndPinSixIsNext) {
    GameHarness game;
    // Index 0 is padding so that stars[stage] reads directly. The values cover one, two and three
    // stars, which are placed by different rules.
    const int stars[] = {0, 3, 2, 1, 3, 2};
    // The save is filled before launch, so the map is built from it rather than updated
    // afterwards.
    PrivateUserDefault::setBestStage(5);
    for (int stage = 1; stage <= 5; ++stage) PrivateUserDefault::setStar(stage, stars[stage]);
    ASSERT_TRUE(game.launch());
    game.advance(0.1f);
    SelectionLayer* map = game.hub()->getSelectionLayer();
    const float unit = map->getPinUnit();
    for (int stage = 1; stage <= 5; ++stage) {
        engine::MenuItemSprite* pin = pinsOf(game, stage).front();
        EXPECT_TRUE(pin->isEnabled());
        // The number low in the pin (0.7 of its height up); the stars inside the pin's upper part,
        // above the number's middle: two stars one picture height and a point below the pin's
        // top, one or three stars three quarters of a picture height and a point below it.
        const engine::Rect number = numberOf(pin)->getBoundingBox();
        EXPECT_NEAR(number.getMidY(), 0.7f * number.size.height, 0.01f) << stage;
        EXPECT_LT(number.getMidY(), unit / 2) << stage;
        const std::string picture = "select_star_" + std::to_string(stars[stage]) + ".png";
        const auto sprites = childrenOfType<engine::Sprite>(pin);
        const auto shown = std::find_if(sprites.begin(), sprites.end(),
                                        [&](const engine::Sprite* s) { return s->getSpriteFrameName() == picture; });
        // An assertion, not an expectation, because the iterator is dereferenced on the next line.
        ASSERT_NE(shown, sprites.end()) << stage;
        const engine::Rect box = (*shown)->getBoundingBox();
        // With a unit of 100 and a picture 20 high, two stars have their middle at 100 - 20 - 1 =
        // 79, and one or three stars at 100 - 15 - 1 = 84. The top edges are then 89 and 94,
        // inside the pin as the next check asks.
        EXPECT_NEAR(box.getMidY(), unit - (stars[stage] == 2 ? 1.0f : 0.75f) * box.size.height - 1, 0.01f) << stage;
        EXPECT_LE(box.getMaxY(), unit) << stage;
        EXPECT_GT(box.getMinY(), number.getMidY()) << stage;
        EXPECT_FALSE(contains(spriteFrames(pin), "select_stage_pin.png")) << stage;
    }
    engine::MenuItemSprite* pin6 = pinsOf(game, 6).front();
    EXPECT_TRUE(pin6->isEnabled());
    EXPECT_TRUE(contains(spriteFrames(pin6), "select_stage_pin.png"));
    EXPECT_FALSE(pinsOf(game, 7).front()->isEnabled());
    // The marker over pin 6 stands below the header, bobbing at most 10 points lower.
    const engine::Node* marker = markerOf(pin6);
    ASSERT_NE(marker, nullptr);
    const float markerTop = marker->getWorldBoundingBox().getMaxY();
    EXPECT_LE(markerTop, game.hub()->getMaxViewY());
    // The lower bound allows 6 points besides the 10 of the bob: with the header's edge at 500,
    // the marker's top may stand anywhere from 484 to 500, whatever moment of the bob is caught.
    EXPECT_GE(markerTop, game.hub()->getMaxViewY() - 6 - 10 - 0.01f);
}

TEST(StageMap, DragsStopHardAtBothEnds) {
    GameHarness game;
    ASSERT_TRUE(game.launch());
    game.advance(0.1f);
    engine::ScrollView* view = mapView(game);
    // The lowest offset brings the content's top edge to the view's top edge: a view 500 high over
    // content 4000 high gives -3500. The assertion below makes sure there is something to scroll,
    // as otherwise both ends would be the same place.
    const float minY = view->getViewSize().height - view->getContentSize().height;
    ASSERT_LT(minY, 0);
    // A finger moving up shows the lower end (offset 0), moving down the upper end (minY).
    for (int i = 0; i < 40; ++i) {
        // Forty quick drags of 440 points push well against the end. The offset is checked after
        // each one, because an overshoot that springs back would be gone by the final check.
        drag(game, {160, 60}, {160, 500}, 0.05f);
        ASSERT_LE(view->getContentOffset().y, 0);
    }
    // Leaves time for motion that goes on after the last release, so the offset is read at rest.
    game.advance(1.0f);
    EXPECT_FLOAT_EQ(view->getContentOffset().y, 0);
    for (int i = 0; i < 40; ++i) {
        drag(game, {160, 500}, {160, 60}, 0.05f);
        ASSERT_GE(view->getContentOffset().y, minY);
    }
    game.advance(1.0f);
    EXPECT_FLOAT_EQ(view->getContentOffset().y, minY);
}

TEST(StageMap, ADragThatBeginsOnAPinDoesNotTapIt) {
    GameHarness game;
    ASSERT_TRUE(game.launch());
    game.advance(0.1f);
    const engine::Rect box = pinsOf(game, 1).front()->getWorldBoundingBox();
    const engine::Vec2 centre(box.getMidX(), box.getMidY());
    // Three times the threshold is clearly a scroll, not a tap with a shaky finger. The half
    // second after it gives a wrongly opened dialog time to appear before the null check.
    drag(game, centre, centre + engine::Vec2(0, 3 * engine::ScrollView::DRAG_THRESHOLD), 0.2f);
    game.advance(0.5f);
    EXPECT_EQ(game.hub()->getTargetLayer(), nullptr);
    // The drag may have moved the map, so the pin's box is read again. The tap that follows shows
    // that the pin does answer, so the missing dialog above was due to the drag and not to a dead
    // pin.
    const engine::Rect moved = pinsOf(game, 1).front()->getWorldBoundingBox();
    game.tap({moved.getMidX(), moved.getMidY()});
    game.advance(0.5f);
    EXPECT_NE(game.hub()->getTargetLayer(), nullptr);
}

TEST(StageMap, ReplayFlagFollowsTheLastPinTapped) {
    GameHarness game;
    // Best stage 3 leaves pins 1 to 4 open, so the steps can tap the highest cleared stage, an
    // older one and the next one to play.
    PrivateUserDefault::setBestStage(3);
    ASSERT_TRUE(game.launch());
    game.advance(0.1f);
    struct Step {
        int stage;
        bool replay;
    };
    // The highest cleared stage sets the flag; any other stage clears what a dismissed dialog left.
    for (const Step step : {Step{3, true}, Step{2, false}, Step{3, true}, Step{4, false}}) {
        game.tap(pinsOf(game, step.stage).back());
        game.advance(0.6f);
        ASSERT_NE(game.hub()->getTargetLayer(), nullptr);
        EXPECT_EQ(game.hub()->getIsReplyOldLvl(), step.replay) << step.stage;
        EXPECT_EQ(PrivateUserDefault::getCurrentStage(), step.stage);
        // A tap near the lower edge falls outside the dialog's buttons and dismisses it, so the
        // next step starts from the bare map with the flag still as this step left it.
        game.tap({160, 20});
        game.advance(0.5f);
        ASSERT_EQ(game.hub()->getTargetLayer(), nullptr);
    }
}

TEST(StageMap, BadMapEntriesAreLoggedAndThePinsStandMidWindow) {
    GameHarness game;
    game.writeStage(2, {{1, 2}, {2, 1}}, 2);
    const auto mapFile =
        std::filesystem::path(game.saveDirectory()).parent_path() / "assets" / "stages" / "selection_map.plist";
    // Removing the entry first makes the stream below create a plain file. Were it a link into the
    // real assets, writing straight to it would change the file it points to.
    std::filesystem::remove(mapFile);
    // Stage 1 alone has an x, given as text, which must be read as a number. The other stages have
    // none and fall back to 0.5.
    std::ofstream(mapFile) << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>1</key><dict>"
                              "<key>x</key><string>0.25</string></dict></dict></plist>";
    ASSERT_TRUE(game.launch());
    game.advance(0.1f);
    const float width = engine::Director::getInstance()->getWinSize().width;
    EXPECT_FLOAT_EQ(pinsOf(game, 1).front()->getPositionX(), 0.25f * width);
    EXPECT_FLOAT_EQ(pinsOf(game, 2).front()->getPositionX(), 0.5f * width);
    EXPECT_TRUE(game.logContains("selection_map.plist has no x for stage 2"));
    game.tap(pinsOf(game, 1).front());
    game.advance(0.6f);
    EXPECT_NE(game.hub()->getTargetLayer(), nullptr);
}

// A pin x that is not a fraction of the width once reached the renderer as NaN or far-off vertices.
TEST(StageMap, PinXOutsideTheWidthFallsBackToMidWindow) {
    std::vector<std::string> lines;
    // The sink holds a reference to lines, so it has to be taken off again before lines goes out
    // of scope.
    engine::Log::setSink([&](const std::string& line) { lines.push_back(line); });
    // Text that reads as NaN, a huge number as text, a negative number, infinity and a number just
    // past the right edge: each goes wrong in its own way, and all must end at 0.5.
    const engine::Value xs[] = {engine::Value("nan"), engine::Value("1e20"), engine::Value(-0.5),
                                engine::Value(std::numeric_limits<double>::infinity()), engine::Value(1.5)};
    engine::ValueMap mapFile;
    for (int i = 0; i < 5; ++i) mapFile[std::to_string(i + 1)] = engine::Value(engine::ValueMap{{"x", xs[i]}});
    // A good entry among the bad ones must keep its value, which shows that the fallback works
    // stage by stage.
    mapFile["6"] = engine::Value(engine::ValueMap{{"x", engine::Value(0.75)}});
    const std::vector<float> fractions = SelectionLayer::pinFractions(mapFile);
    engine::Log::setSink(nullptr);
    for (int stage = 1; stage <= 5; ++stage) EXPECT_FLOAT_EQ(fractions[stage], 0.5f) << stage;
    EXPECT_FLOAT_EQ(fractions[6], 0.75f);
    for (int stage = 1; stage <= 5; ++stage) {
        // The comma after the number keeps "stage 1" from matching a line about stage 10. The
        // count must be exactly 1, so a missing complaint fails as well as a repeated one.
        const std::string expected = "for stage " + std::to_string(stage) + ", not within 0..1";
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& line) { return line.find(expected) != std::string::npos; }),
                  1)
            << expected;
    }
}

TEST(Dialogs, OpenOnceCloseOnceAndButtonsDoNotDismiss) {
    GameHarness game;
    PrivateUserDefault::setBestStage(1);
    PrivateUserDefault::setStar(1, 2);
    ASSERT_TRUE(game.launch());
    game.advance(0.1f);
    game.tap(pinsOf(game, 1).front());
    game.advance(0.6f);
    TargetLayer* target = game.hub()->getTargetLayer();
    ASSERT_NE(target, nullptr);
    // Stars: left and middle earned, right empty.
    std::vector<std::string> stars;
    for (engine::Node* child : target->getChildren()) {
        if (child->getTag() == TargetLayer::kTagStar)
            stars.push_back(static_cast<engine::Sprite*>(child)->getSpriteFrameName());
    }
    EXPECT_EQ(stars,
              (std::vector<std::string>{"select_bigstar_2.png", "select_bigstar_2.png", "select_bigstar_1.png"}));

    // Asking again while the dialog is open must change nothing. The pointer check shows that the
    // dialog was not replaced, the count by type that no second one was added beside it.
    game.hub()->showTargetLayer(1);
    EXPECT_EQ(game.hub()->getTargetLayer(), target);
    EXPECT_EQ(game.findByType("TargetLayer").size(), 1u);

    game.audio().clear();
    game.tap({160, 20});
    // This second tap comes while the dialog is already closing. The single button sound counted
    // below shows that it was ignored.
    game.tap({300, 20});
    game.advance(0.5f);
    EXPECT_EQ(game.hub()->getTargetLayer(), nullptr);
    EXPECT_EQ(buttonSounds(game), 1);

    game.tap(pinsOf(game, 2).back());
    game.advance(0.6f);
    ASSERT_NE(game.hub()->getTargetLayer(), nullptr);
    game.audio().clear();
    // The first item of the dialog's menu is taken as the play button, so the test depends on the
    // order in which the menu is filled.
    engine::Node* play = game.hub()->getTargetLayer()->getChildByTag(TargetLayer::kTagMenu)->getChildren().front();
    game.tap(play);
    // Play is tapped twice in a row: the board must open, and the one sound shows that the second
    // tap had no effect.
    game.tap(play);
    game.advance(1.1f);
    EXPECT_EQ(game.hub()->getTargetLayer(), nullptr);
    EXPECT_NE(game.hub()->getGameLayer(), nullptr);
    EXPECT_EQ(buttonSounds(game), 1);
}

struct UnlockCase {
    bool replay;
    bool animated;  // pop-in of the new pin and glide of the marker
};
// Found by GoogleTest when it prints the parameter, so a failing case is named in words instead of
// as raw bytes.
void PrintTo(const UnlockCase& c, std::ostream* out) { *out << (c.replay ? "replay" : "moving on"); }

class UnlockAfterClear : public testing::TestWithParam<UnlockCase> {};

TEST_P(UnlockAfterClear, NewPinOverTheOldOneAnimatedOnlyWhenMovingOn) {
    const UnlockCase c = GetParam();
    GameHarness game;
    // At launch pin 3 is the next stage and carries the marker while pin 4 is locked. The save is
    // then changed under the live map, so the new look must come from updateUnlockedStage.
    PrivateUserDefault::setBestStage(2);
    ASSERT_TRUE(game.launch());
    game.advance(0.1f);
    // Stage 3 was just cleared with two stars and next was pressed.
    PrivateUserDefault::setBestStage(3);
    PrivateUserDefault::setStar(3, 2);
    PrivateUserDefault::setCurrentStage(4);
    game.hub()->setIsReplyOldLvl(c.replay);
    SelectionLayer* map = game.hub()->getSelectionLayer();
    // Counted over the whole scene before the update, so that the difference afterwards tells
    // whether a marker was added.
    const size_t markersBefore = game.findAll([](const engine::Node* n) {
                                         auto* s = dynamic_cast<const engine::Sprite*>(n);
                                         return s && s->getSpriteFrameName() == "select_stage_pin.png";
                                     })
                                     .size();
    map->updateUnlockedStage(3);

    const auto pins4 = pinsOf(game, 4);
    ASSERT_EQ(pins4.size(), 2u);
    engine::MenuItemSprite* fresh = pins4.back();
    EXPECT_TRUE(fresh->isEnabled());
    EXPECT_EQ(fresh->getPosition(), pins4.front()->getPosition());
    // Read before a frame has run: the pop-in starts from scale 0, while a replay puts the pin
    // down at full size. Both must be at 1 after the 1.5 s below.
    EXPECT_FLOAT_EQ(fresh->getScale(), c.animated ? 0.0f : 1.0f);
    // These pointers are read again after 1.5 s, so the map has to hide a spent marker and keep it
    // in the scene; a freed one would leave a dangling pointer here.
    const auto markers = game.findAll([](const engine::Node* n) {
        auto* s = dynamic_cast<const engine::Sprite*>(n);
        return s && s->getSpriteFrameName() == "select_stage_pin.png";
    });
    EXPECT_EQ(markers.size(), markersBefore + (c.replay ? 0 : 1));
    game.advance(1.5f);
    EXPECT_FLOAT_EQ(fresh->getScale(), 1.0f);
    EXPECT_TRUE(contains(spriteFrames(pinsOf(game, 3).front()), "select_star_2.png"));
    // The number moved low, under the stars.
    const engine::Rect number3 = numberOf(pinsOf(game, 3).front())->getBoundingBox();
    EXPECT_LT(number3.getMidY(), map->getPinUnit() / 2);
    // One marker shows: above pin 4 once it has glided there, or still above pin 3 after a replay.
    std::vector<engine::Node*> shown;
    for (engine::Node* marker : markers) {
        if (marker->isVisible()) shown.push_back(marker);
    }
    ASSERT_EQ(shown.size(), 1u);
    // After moving on, the marker belongs to the old pin 4, which lies under the fresh one, so it
    // is looked for through front() and not back().
    EXPECT_EQ(shown.front()->getParent(), c.replay ? pinsOf(game, 3).front() : pins4.front());
    EXPECT_NEAR(shown.front()->getPositionX(), map->getPinUnit() / 2, 0.01f);
    EXPECT_FLOAT_EQ(mapView(game)->getContentOffset().y, map->standardOffset(3).y);
}

// After its glide to the new pin the marker bobs between the same heights as a marker built
// over that pin: from U + 0.75 h down by 10 points.
TEST(StageMap, TheMarkerBobsAfterItsGlideAsAFreshMarkerDoes) {
    const auto bobRange = [](GameHarness& game, const engine::Node* marker) {
        // The sentinels lie outside every real height, so the first sample replaces both. Sixty
        // frames of 1/60 s make 1 s, and one bob of 0.7 s takes 42 of them.
        float low = 1e9f, high = -1e9f;
        for (int frame = 0; frame < 60; ++frame) {  // more than one 0.7 s bob
            low = std::min(low, marker->getPositionY());
            high = std::max(high, marker->getPositionY());
            game.advance(1.0f / 60);
        }
        return std::make_pair(low, high);
    };
    GameHarness fresh;
    PrivateUserDefault::setBestStage(3);
    ASSERT_TRUE(fresh.launch());
    const engine::Node* built = markerOf(pinsOf(fresh, 4).front());
    ASSERT_NE(built, nullptr);
    const auto expected = bobRange(fresh, built);
    const float unit = fresh.hub()->getSelectionLayer()->getPinUnit();
    // With a unit of 60 and a marker 40 high, the bob's highest point is 60 + 30 = 90 and its
    // lowest 80.
    EXPECT_NEAR(expected.second, unit + 0.75f * built->getBoundingBox().size.height, 0.01f);
    EXPECT_NEAR(expected.second - expected.first, 10, 0.01f);

    // Just the plain numbers in expected are carried over from the first game; its nodes are not
    // read once the second harness exists.
    GameHarness glided;
    PrivateUserDefault::setBestStage(2);
    ASSERT_TRUE(glided.launch());
    glided.advance(0.37f);  // the first marker is mid-bob when the stage is cleared
    PrivateUserDefault::setBestStage(3);
    PrivateUserDefault::setCurrentStage(4);
    glided.hub()->getSelectionLayer()->updateUnlockedStage(3);
    glided.advance(1.5f);
    const engine::Node* moved = markerOf(pinsOf(glided, 4).front());
    ASSERT_NE(moved, nullptr);
    const auto range = bobRange(glided, moved);
    // Both ends are compared, not just the span: a bob started from wherever the marker was caught
    // at 0.37 s would still cover 10 points, but between shifted heights.
    EXPECT_NEAR(range.first, expected.first, 0.01f);
    EXPECT_NEAR(range.second, expected.second, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(ReplayFlag, UnlockAfterClear,
                         testing::Values(UnlockCase{false, true}, UnlockCase{true, false}));

TEST(StageMap, ClearingTheLastStageOpensNoPinAboveItAndTheMapKeepsWorking) {
    GameHarness game;
    // With 99 cleared, pin 100 is already open at launch, and the clear below has no further pin
    // to open.
    PrivateUserDefault::setBestStage(99);
    ASSERT_TRUE(game.launch());
    game.advance(0.1f);
    const size_t pinsBefore = game.findByType("MenuItemSprite").size();

    // Stage 100 was just cleared with three stars and next was pressed.
    PrivateUserDefault::setBestStage(100);
    PrivateUserDefault::setStar(100, 3);
    // Pressing next stores a stage that has no pin. The two updates that follow must cope with it,
    // and the item count shows that they add nothing for it.
    PrivateUserDefault::setCurrentStage(101);
    SelectionLayer* map = game.hub()->getSelectionLayer();
    map->updateUnlockedStage(100);
    map->updateStarForOldStage(100);
    game.advance(1.5f);

    EXPECT_TRUE(pinsOf(game, 101).empty());
    // Only the fresh pin of stage 100 was laid over the old one.
    EXPECT_EQ(game.findByType("MenuItemSprite").size(), pinsBefore + 1);
    ASSERT_EQ(pinsOf(game, 100).size(), 2u);
    EXPECT_TRUE(contains(spriteFrames(pinsOf(game, 100).back()), "select_star_3.png"));
    EXPECT_FLOAT_EQ(mapView(game)->getContentOffset().y, map->standardOffset(100).y);

    // The last stage can still be replayed from the map.
    game.tap(pinsOf(game, 100).back());
    game.advance(1.0f);
    ASSERT_NE(game.hub()->getTargetLayer(), nullptr);
    EXPECT_EQ(PrivateUserDefault::getCurrentStage(), 100);
}

TEST(StageMap, DragsOnTheBoardDoNotScrollTheMapBeneathIt) {
    GameHarness game;
    PrivateUserDefault::setBestStage(10);
    ASSERT_TRUE(game.launch());
    game.advance(0.1f);
    const engine::Vec2 before = mapView(game)->getContentOffset();

    ASSERT_NE(game.openBoard(11), nullptr);
    drag(game, {160, 300}, {160, 420}, 0.3f);  // across the blocks, away from the buttons
    // Closes the board so that the map can be inspected; the 1.1 s that follow let the switch
    // finish before the board is expected to be gone.
    game.hub()->showBackOfGameLayer(false, false);
    game.advance(1.1f);

    ASSERT_EQ(game.hub()->getGameLayer(), nullptr);
    EXPECT_TRUE(game.hub()->getSelectionLayer()->isVisible());
    // Compared exactly, without a tolerance: the map must not have moved at all, neither during
    // the drag nor on the way back.
    EXPECT_EQ(mapView(game)->getContentOffset(), before);
}
