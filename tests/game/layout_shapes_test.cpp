// Every screen on every window shape the game meets, in both languages: what the player sees
// is measured in the world boxes that the headless dump reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/render/SoftwareCanvas.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/View.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ScrollView.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/board/BlockSprite.h"
#include "game/board/GameLayer.h"
#include "game/common/CommonFunction.h"
#include "game/dialogs/ClearLayer.h"
#include "game/menus/SelectionLayer.h"
#include "game/menus/SettingLayer.h"
#include "game/save/PrivateUserDefault.h"
#include "game/scene/GameScene.h"
#include "game/scene/NotificationLayer.h"
#include "game/scene/TutorialLayer.h"
#include "tests/game/support/GameHarness.h"

namespace {
constexpr float kTolerance = 0.01f;
constexpr float kButtonPicture = 63;  // main_box_1.png in points
constexpr int kBigStage = 7, kSmallStage = 8;

struct Shape {
    engine::Size pixels;
    std::string language;
};
void PrintTo(const Shape& s, std::ostream* out) {
    *out << s.pixels.width << "x" << s.pixels.height << " " << s.language;
}

std::vector<Shape> everyShape() {
    // Phones old and new, 3:4 tablets, a small phone, and landscape windows (letterboxed).
    const engine::Size windows[] = {{640, 1136},  {640, 960},   {768, 1024},  {1536, 2048}, {2048, 2732}, {1080, 1920},
                                    {1080, 2400}, {1170, 2532}, {1440, 3200}, {480, 800},   {1136, 640},  {2048, 1536}};
    std::vector<Shape> shapes;
    for (const char* language : {"en", "ja"}) {
        for (const engine::Size& window : windows) shapes.push_back({window, language});
    }
    return shapes;
}

engine::Size window() { return engine::Director::getInstance()->getWinSize(); }

bool insideWindow(const engine::Rect& box) {
    return box.getMinX() >= -kTolerance && box.getMinY() >= -kTolerance &&
           box.getMaxX() <= window().width + kTolerance && box.getMaxY() <= window().height + kTolerance;
}

std::string describe(const engine::Node* node) {
    const engine::Rect box = node->getWorldBoundingBox();
    std::string name = typeid(*node).name();
    if (auto* sprite = dynamic_cast<const engine::Sprite*>(node)) name = sprite->getSpriteFrameName();
    if (auto* label = dynamic_cast<const engine::Label*>(node)) name = "\"" + label->getString() + "\"";
    return name + " at [" + std::to_string(box.getMinX()) + ", " + std::to_string(box.getMinY()) + ", " +
           std::to_string(box.size.width) + ", " + std::to_string(box.size.height) + "]";
}

// The pictures and texts under the node that the player can see.
std::vector<const engine::Node*> shownParts(const engine::Node* root) {
    std::vector<const engine::Node*> parts;
    std::function<void(const engine::Node*)> walk = [&](const engine::Node* node) {
        if (!node->isVisible()) return;
        const bool drawn = dynamic_cast<const engine::Sprite*>(node) || dynamic_cast<const engine::Label*>(node);
        if (drawn && node->getDisplayedOpacity() > 0) parts.push_back(node);
        for (const engine::Node* child : node->getChildren()) walk(child);
    };
    walk(root);
    return parts;
}

void expectInsideWindow(const engine::Node* root, float topReserve = 0) {
    ASSERT_NE(root, nullptr);
    for (const engine::Node* part : shownParts(root)) {
        EXPECT_TRUE(insideWindow(part->getWorldBoundingBox())) << describe(part);
        EXPECT_LE(part->getWorldBoundingBox().getMaxY(), window().height - topReserve + kTolerance) << describe(part);
    }
}

// Every picture shown is in the screen's language: in Japanese no picture whose Japanese form
// exists, in English no Japanese picture.
void expectPicturesInLanguage(const engine::Node* root, const std::string& language) {
    ASSERT_NE(root, nullptr);
    for (const engine::Node* part : shownParts(root)) {
        auto* sprite = dynamic_cast<const engine::Sprite*>(part);
        if (!sprite) continue;
        const std::string name = sprite->getSpriteFrameName();
        const bool japanese = name.size() > 7 && name.compare(name.size() - 7, 7, "_jp.png") == 0;
        if (language == "ja") {
            const std::string japaneseForm = name.substr(0, name.size() - 4) + "_jp.png";
            EXPECT_FALSE(engine::SpriteFrameCache::getInstance()->hasSpriteFrame(japaneseForm)) << name;
        } else {
            EXPECT_FALSE(japanese) << name;
        }
    }
}

// A 15 x 15 board, the largest the stages have, and a 3 x 3 one, whose region grows the most.
std::vector<std::vector<int>> stripes(int n) {
    std::vector<std::vector<int>> rows(n, std::vector<int>(n));
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) rows[r][c] = 1 + (r + 2 * c) % 5;
    }
    return rows;
}

class Layout : public testing::TestWithParam<Shape> {
protected:
    void SetUp() override {
        game = std::make_unique<GameHarness>(
            GameHarness::Options{.language = GetParam().language, .windowPixels = GetParam().pixels});
        game->writeStage(kBigStage, stripes(15), 20);
        game->writeStage(kSmallStage, {{1, 1, 2}, {1, 2, 3}, {4, 5, 1}}, 4);
    }
    GameScene* hub() const { return game->hub(); }
    engine::Node* colourButton(int colour) const {
        return game->hubChild(
            {GameScene::kTagGame, GameLayer::kTagButtonMenu, GameLayer::kTagFirstButton + colour - 1});
    }
    void closeBoard() {
        hub()->showBackOfGameLayer(false, false);
        game->advance(1.1f);
    }

    std::unique_ptr<GameHarness> game;
};

// Blocks and buttons are square and drawn at one scale; the board stays under the header and
// at least 4 points above the buttons; the guide's arrow, all through its bob, stays clear of
// the blocks; nothing of the board leaves the window.
TEST_P(Layout, TheBoardFitsBetweenTheHeaderAndTheButtons) {
    ASSERT_TRUE(game->launch());
    for (int stage : {kBigStage, kSmallStage, 1}) {
        SCOPED_TRACE("stage " + std::to_string(stage));
        GameLayer* board = game->openBoard(stage);
        ASSERT_NE(board, nullptr);
        if (stage == 1) {
            hub()->getTutorialLayer()->closeTarget();
            game->advance(1.2f);  // the guide has faded in over the green button
        }
        const int n = board->getBoardSize();
        // Blocks outside the region are drawn at the plain block scale.
        const auto plain = std::find_if(board->getBlocks().begin(), board->getBlocks().end(),
                                        [](const BlockSprite* block) { return !block->getIsChecked(); });
        ASSERT_NE(plain, board->getBlocks().end());
        const float blockScale = (*plain)->getWorldBoundingBox().size.width * n / (320.0f - n - 1);
        float lowestBlock = window().height;
        for (const BlockSprite* block : board->getBlocks()) {
            const engine::Rect box = block->getWorldBoundingBox();
            EXPECT_NEAR(box.size.width, box.size.height, kTolerance);
            EXPECT_LE(box.getMaxY(), hub()->getMaxViewY() + kTolerance);
            lowestBlock = std::min(lowestBlock, box.getMinY());
        }
        float highestButton = 0;
        for (int colour = 1; colour <= 5; ++colour) {
            const engine::Rect box = colourButton(colour)->getWorldBoundingBox();
            EXPECT_NEAR(box.size.width, box.size.height, kTolerance) << colour;
            EXPECT_NEAR(box.size.width / kButtonPicture, blockScale, 1e-3) << colour;
            highestButton = std::max(highestButton, box.getMaxY());
        }
        EXPECT_GE(lowestBlock - highestButton, 4 - kTolerance);
        // Centred across the window.
        const engine::Rect first = board->getBlocks().front()->getWorldBoundingBox();
        const engine::Rect last = board->getBlocks().back()->getWorldBoundingBox();
        EXPECT_NEAR(first.getMidX(), window().width - last.getMidX(), kTolerance);

        if (stage == 1) {
            const engine::Node* arrow = board->getChildByTag(GameLayer::kTagArrow);
            ASSERT_NE(arrow, nullptr);
            EXPECT_EQ(arrow->getOpacity(), 255);
            EXPECT_NEAR(arrow->getScaleX(), blockScale, 1e-3);
            float arrowTop = 0;
            for (int frame = 0; frame < 45; ++frame) {  // one bob and more
                arrowTop = std::max(arrowTop, arrow->getWorldBoundingBox().getMaxY());
                game->advance(1.0f / 60);
            }
            EXPECT_LT(arrowTop, lowestBlock);
            EXPECT_GT(arrow->getWorldBoundingBox().getMinY(), highestButton);
        }
        expectInsideWindow(board);
        expectPicturesInLanguage(board, GetParam().language);
        closeBoard();
    }
}

// Every dialog, at rest, lies inside the window; the result dialog also below the result
// header that comes down with it.
TEST_P(Layout, EveryDialogStaysInsideTheWindow) {
    ASSERT_TRUE(game->launch());
    game->advance(0.1f);
    const auto expectDialog = [&](int tag, const char* name, float topReserve = 0) {
        SCOPED_TRACE(name);
        game->advance(0.6f);
        expectInsideWindow(game->hubChild({tag}), topReserve);
        expectPicturesInLanguage(game->hubChild({tag}), GetParam().language);
    };
    const auto tapSettings = [&] { game->tap(game->hubChild({GameScene::kTagHeaderMenu})->getChildren().front()); };

    hub()->showTargetLayer(1);
    expectDialog(GameScene::kTagTargetDialog, "target");
    game->tap({2, 2});  // outside: closes it
    game->advance(0.5f);
    // The settings popup keeps the header (lives, settings button) in sight above it.
    const float header = window().height - hub()->getMaxViewY();
    tapSettings();
    expectDialog(GameScene::kTagSetting, "settings, map face", header);
    game->tap({2, 2});
    game->advance(0.5f);

    // The help keeps the board's header (the turn plate, the target) in sight above it.
    game->openBoard(1);
    expectDialog(GameScene::kTagTutorial, "help", header);
    hub()->getTutorialLayer()->closeTarget();
    game->advance(0.5f);
    closeBoard();

    game->openBoard(kSmallStage);
    game->tap(colourButton(2));
    hub()->settingTapped();
    expectDialog(GameScene::kTagSetting, "settings, stage face", header);
    hub()->getSettingLayer()->restartTapped();
    game->advance(0.5f);
    expectDialog(GameScene::kTagNotify, "give-up");
    hub()->getNotifyLayer()->closeTarget();
    game->advance(0.5f);
    closeBoard();

    const float resultHeader = hub()->getChildByTag(GameScene::kTagResultHeader)->getBoundingBox().size.height;
    for (const auto& [colours, name] : std::vector<std::pair<std::vector<int>, const char*>>{
             {{2, 3, 4, 5, 1}, "result, a clear"}, {{5, 5, 5, 2, 3, 4, 5, 1}, "result, a failure"}}) {
        game->openBoard(kSmallStage);
        for (int colour : colours) game->tap(colourButton(colour));
        game->advance(3.0f);
        ASSERT_NE(hub()->getClearLayer(), nullptr) << name;
        expectDialog(GameScene::kTagClear, name, resultHeader);
        hub()->getClearLayer()->backTapped();
        game->advance(1.1f);
    }

    PrivateUserDefault::setLife(0);
    hub()->showIAPLayer();
    expectDialog(GameScene::kTagIAP, "refill");
}

// The header's pictures and captions (lives, hearts, the clock and its caption, the settings
// button) lie inside the window, on the map with a life missing and during a stage.
TEST_P(Layout, TheHeaderStaysInsideTheWindow) {
    PrivateUserDefault::setLife(3);
    PrivateUserDefault::setLifeTime(1767225600 - 100);
    ASSERT_TRUE(game->launch());
    game->advance(0.1f);
    const auto expectHeaderInside = [&](const char* face) {
        SCOPED_TRACE(face);
        for (int tag = GameScene::kTagHeaderFrame; tag <= GameScene::kTagTurnLabel; ++tag) {
            for (const engine::Node* node :
                 game->findAll([&](const engine::Node* n) { return n->getParent() == hub() && n->getTag() == tag; })) {
                for (const engine::Node* part : shownParts(node)) {
                    EXPECT_TRUE(insideWindow(part->getWorldBoundingBox())) << describe(part);
                }
            }
        }
    };
    expectHeaderInside("map face");
    game->openBoard(kSmallStage);
    expectHeaderInside("stage face");
}

// The stand-in video's skip button: a touch target at least 44 points tall whose text stands
// clear of the window's edges.
TEST_P(Layout, TheVideosSkipButtonIsATargetClearOfTheEdges) {
    PrivateUserDefault::setLife(0);
    ASSERT_TRUE(game->launch());
    game->advance(1.5f);
    ASSERT_NE(hub()->getIAPLayer(), nullptr);
    const auto hearts = game->findAll([](const engine::Node* n) {
        auto* sprite = dynamic_cast<const engine::Sprite*>(n);
        return sprite && sprite->getSpriteFrameName() == "Inapps_btn_heart.png";
    });
    ASSERT_FALSE(hearts.empty());
    game->tap(hearts.front());
    game->advance(0.5f);
    const std::string text = GetParam().language == "ja" ? "スキップ" : "Skip";
    // The label of the button's normal face (its pressed face stays hidden).
    const auto labels = game->findAll([&](const engine::Node* n) {
        auto* label = dynamic_cast<const engine::Label*>(n);
        return label && label->getString() == text && n->getParent()->isVisible();
    });
    ASSERT_EQ(labels.size(), 1u);
    const engine::Rect words = labels.front()->getWorldBoundingBox();
    const engine::Rect target = labels.front()->getParent()->getParent()->getWorldBoundingBox();
    EXPECT_GE(target.size.height, 44 - kTolerance);
    EXPECT_TRUE(target.containsPoint({words.getMidX(), words.getMidY()}));
    EXPECT_TRUE(insideWindow(target)) << describe(labels.front()->getParent()->getParent());
    EXPECT_GE(window().width - words.getMaxX(), 4) << describe(labels.front());
    EXPECT_GE(words.getMinY(), 4) << describe(labels.front());
    game->tap(labels.front());  // skipped, so that the next run's video can start
    game->advance(2.0f);
}

// At the map's first scroll position the marker over the newest open stage stands below the
// header (its bob only takes it lower), whichever stage that is.
TEST_P(Layout, TheNewestStageShowsBelowTheHeader) {
    for (int best : {0, 4, 5, 37, 99, 100}) {
        SCOPED_TRACE("best stage " + std::to_string(best));
        GameHarness map({.language = GetParam().language, .windowPixels = GetParam().pixels});
        PrivateUserDefault::setBestStage(best);
        ASSERT_TRUE(map.launch());
        const auto markers = map.findAll([](const engine::Node* node) {
            auto* sprite = dynamic_cast<const engine::Sprite*>(node);
            return sprite && sprite->getSpriteFrameName() == "select_stage_pin.png";
        });
        if (best == 100) {
            EXPECT_TRUE(markers.empty());
            continue;
        }
        ASSERT_EQ(markers.size(), 1u);
        const engine::Rect marker = markers.front()->getWorldBoundingBox();
        EXPECT_LE(marker.getMaxY(), map.hub()->getMaxViewY() + kTolerance);
        EXPECT_GE(marker.getMinY(), 0);
    }
}

// A landscape window shows the portrait game laid out for its height, centred between white
// bars, as the desktop window does.
TEST(Letterbox, ALandscapeWindowShowsThePortraitGameBetweenBars) {
    for (const engine::Size pixels : {engine::Size(1136, 640), engine::Size(2048, 1536), engine::Size(844, 390)}) {
        SCOPED_TRACE(std::to_string(pixels.width) + "x" + std::to_string(pixels.height));
        GameHarness game({.windowPixels = pixels});
        ASSERT_TRUE(game.launch());
        game.advance(0.5f);
        EXPECT_EQ(window().width, 320);
        EXPECT_NEAR(window().height, 568, 1);
        const engine::Rect viewport = engine::Director::getInstance()->getOpenGLView()->getViewport();
        EXPECT_EQ(viewport.size.height, pixels.height);
        EXPECT_NEAR(viewport.size.width, pixels.height * 320 / 568, 1);
        EXPECT_NEAR(viewport.getMinX(), pixels.width - viewport.getMaxX(), 1);

        engine::SoftwareCanvas canvas(pixels);
        canvas.draw(engine::Director::getInstance()->getRunningScene());
        const int middle = static_cast<int>(pixels.height / 2);
        for (int x : {1, static_cast<int>(viewport.getMinX()) - 2, static_cast<int>(viewport.getMaxX()) + 1,
                      static_cast<int>(pixels.width) - 2}) {
            const engine::Color4B bar = canvas.pixelAt(x, middle);
            EXPECT_EQ(std::vector<int>({bar.r, bar.g, bar.b}), std::vector<int>({255, 255, 255})) << "x " << x;
        }
        // The header's blue at the top of the game, not a bar.
        const engine::Color4B header = canvas.pixelAt(static_cast<int>(pixels.width / 2), 2);
        EXPECT_LT(header.r + header.g + header.b, 3 * 160);
    }
}

// Each picture that carries words has a Japanese form.
TEST(Pictures, EveryPictureWithWordsHasAJapaneseForm) {
    GameHarness game({.language = "ja"});
    ASSERT_TRUE(game.launch());
    for (const char* name :
         {"select_play", "ending_next_txt", "ending_retry_txt", "ending_btn_back", "select_setting_twitter",
          "select_setting_sounds", "select_setting_sounds_off", "select_setting_moreapps", "setting_gamecenter",
          "main_pause_resume", "main_pause_restart", "TAP"}) {
        EXPECT_TRUE(engine::SpriteFrameCache::getInstance()->hasSpriteFrame(std::string(name) + "_jp.png")) << name;
        EXPECT_EQ(CommonFunction::pictureName(std::string(name) + ".png"), std::string(name) + "_jp.png");
    }
    EXPECT_EQ(CommonFunction::pictureName("main_box_1.png"), "main_box_1.png");
}

INSTANTIATE_TEST_SUITE_P(Shapes, Layout, testing::ValuesIn(everyShape()),
                         [](const testing::TestParamInfo<Shape>& info) {
                             return std::to_string(static_cast<int>(info.param.pixels.width)) + "x" +
                                    std::to_string(static_cast<int>(info.param.pixels.height)) + "_" +
                                    info.param.language;
                         });
}  // namespace
