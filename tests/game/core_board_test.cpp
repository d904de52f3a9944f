#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Sprite.h"
#include "game/board/BlockSprite.h"
#include "game/board/GameLayer.h"
#include "game/common/CommonFunction.h"
#include "game/save/PrivateUserDefault.h"
#include "game/scene/GameScene.h"
#include "tests/game/support/GameHarness.h"

namespace {
constexpr float kBoxWidth = 63;  // main_box_1.png: 126 pixels at content scale 2

std::vector<std::vector<int>> uniformRows(int n, int colour) {
    return std::vector<std::vector<int>>(n, std::vector<int>(n, colour));
}

engine::MenuItem* colourButton(GameLayer* board, int colour) {
    return dynamic_cast<engine::MenuItem*>(
        board->getChildByTag(GameLayer::kTagButtonMenu)->getChildByTag(GameLayer::kTagFirstButton + colour - 1));
}

std::string frameOf(const engine::Node* node) { return static_cast<const engine::Sprite*>(node)->getSpriteFrameName(); }
}  // namespace

// The real stage 1 through the hub, as the player opens it: header, blocks and buttons.
TEST(Board, StageOneOpensThroughTheHubWithRealAssets) {
    GameHarness game;
    ASSERT_TRUE(game.launch());
    GameLayer* board = game.openBoard(1);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(game.hub()->getGameMode(), kGameModePlaying);
    EXPECT_TRUE(game.hubChild({GameScene::kTagHeaderFrame})->isVisible());
    EXPECT_TRUE(game.hubChild({GameScene::kTagTurnPlate})->isVisible());
    EXPECT_GE(board->getBlocks().size(), 9u);
    EXPECT_EQ(game.findByType("BlockSprite").size(), board->getBlocks().size());

    // Five buttons side by side, centred on the window's middle, centre line at 1.4 button heights.
    for (int colour = 1; colour <= 5; ++colour) {
        engine::MenuItem* button = colourButton(board, colour);
        ASSERT_NE(button, nullptr);
        const engine::Rect box = button->getWorldBoundingBox();
        EXPECT_NEAR(box.getMidX(), 160 + (colour - 3) * kBoxWidth, 0.01) << colour;
        EXPECT_NEAR(box.getMidY(), 1.4f * kBoxWidth, 0.01) << colour;
        EXPECT_EQ(frameOf(static_cast<engine::MenuItemSprite*>(button)->getNormalImage()),
                  "main_box_" + std::to_string(colour) + ".png");
    }
    // Stage 1 starts the help overlay and no colour button can be pressed yet.
    EXPECT_NE(game.hub()->getTutorialLayer(), nullptr);
    for (int colour = 1; colour <= 5; ++colour) EXPECT_FALSE(colourButton(board, colour)->isEnabled()) << colour;
    EXPECT_NE(board->getChildByTag(GameLayer::kTagArrow), nullptr);
    EXPECT_EQ(board->getChildByTag(GameLayer::kTagArrow)->getOpacity(), 0);
}

class BoardLayout : public testing::TestWithParam<int> {};

// On the reference phone (640 x 1136 pixels) the board is drawn at scale 1: N blocks and
// N + 1 one-point gaps fill the width, and the top row sits half a block and 8 points under
// the header. Other window shapes are measured by the layout test.
TEST_P(BoardLayout, BlocksFillTheWidthUnderTheHeader) {
    const int size = GetParam();
    GameHarness game;
    game.writeStage(7, uniformRows(size, 2), 1);
    ASSERT_TRUE(game.launch());
    GameLayer* board = game.openBoard(7);
    ASSERT_NE(board, nullptr);
    EXPECT_FLOAT_EQ(board->getScaleX(), 1);
    EXPECT_FLOAT_EQ(board->getScaleY(), 1);

    const float blockWidth = (320.0f - size - 1) / size;
    const float topY = game.hub()->getMaxViewY() - blockWidth / 2 - 8;
    ASSERT_EQ(board->getBlocks().size(), static_cast<size_t>(size * size));
    for (int row = 0; row < size; ++row) {
        for (int column = 0; column < size; ++column) {
            const BlockSprite* block = board->getBlocks()[row * size + column];
            EXPECT_NEAR(block->getPositionX(), blockWidth / 2 + 1 + column * (blockWidth + 1), 1e-3);
            EXPECT_NEAR(block->getPositionY(), topY - row * (blockWidth + 1), 1e-3);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, BoardLayout, testing::Values(3, 6, 12));

TEST(Board, SixBySixColumnsOnATallPhone) {
    GameHarness game;
    game.writeStage(7, uniformRows(6, 3), 1);
    ASSERT_TRUE(game.launch());
    GameLayer* board = game.openBoard(7);
    ASSERT_NE(board, nullptr);
    for (int column = 0; column < 6; ++column) {
        EXPECT_NEAR(board->getBlocks()[column]->getPositionX(), 27.0833f + column * 53.1667f, 1e-3) << column;
    }
}

// Blocks of the region are drawn wider by the growth of their board size; the others at the
// plain block scale. The star sits on the top-left block at 0.75 of the block scale.
TEST(Board, RegionGrowthByBoardSizeAndTheStartStar) {
    const std::vector<std::pair<int, float>> growthBySize = {{2, 1.735f}, {3, 1.55f}, {4, 1.4f}, {5, 1.3f},
                                                             {6, 1.25f},  {7, 1.2f},  {12, 1.2f}};
    for (const auto& [size, growth] : growthBySize) {
        GameHarness game;
        std::vector<std::vector<int>> rows = uniformRows(size, 4);
        rows[0][0] = 1;  // a region of one block; every other block stays outside
        game.writeStage(7, rows, 1);
        ASSERT_TRUE(game.launch());
        GameLayer* board = game.openBoard(7);
        ASSERT_NE(board, nullptr) << size;
        const float blockWidth = (320.0f - size - 1) / size;
        const float blockScale = blockWidth / kBoxWidth;
        EXPECT_NEAR(board->getBlocks()[1]->getScaleX(), blockScale, 1e-5) << size;
        EXPECT_NEAR(board->getBlocks()[0]->getScaleX(), blockScale * (blockWidth + growth) / blockWidth, 1e-5) << size;

        const engine::Node* star = board->getChildByTag(GameLayer::kTagStar);
        ASSERT_NE(star, nullptr);
        EXPECT_EQ(frameOf(star), "main_star.png");
        EXPECT_EQ(star->getPosition(), board->getBlocks()[0]->getPosition());
        EXPECT_NEAR(star->getScaleX(), 0.75f * blockScale, 1e-5);
        EXPECT_GT(star->getLocalZOrder(), board->getBlocks()[0]->getLocalZOrder());
    }
}

// The starting region is what three passes of the first colour reach: along the third row
// leftwards they reach three blocks, not the fourth.
TEST(Board, InitialMarkingReachesWhatThreePassesReach) {
    GameHarness game;
    game.writeStage(7, {{2, 2, 2, 2, 2}, {3, 3, 3, 3, 2}, {2, 2, 2, 2, 2}, {3, 3, 3, 3, 3}, {3, 3, 3, 3, 3}}, 2);
    ASSERT_TRUE(game.launch());
    GameLayer* board = game.openBoard(7);
    ASSERT_NE(board, nullptr);
    std::string checked;
    for (const BlockSprite* block : board->getBlocks()) checked += block->getIsChecked() ? '#' : '.';
    EXPECT_EQ(checked, "#####....#.####..........");
    EXPECT_FALSE(board->isClear());
}

// The region is drawn flat and joined; after a tap the blocks that joined take that look pass
// by pass, all settled well before the result dialog's 0.5 s, at the region's grown scale.
TEST(Board, TheRegionGrowsPassByPassAfterATap) {
    GameHarness game;
    // Orange joins (0,1), (0,2), (1,2) and (2,2) in the first pass, (2,1) in the second and
    // (2,0) in the third: the rule spreads one block leftwards per pass.
    game.writeStage(7, {{1, 2, 2}, {3, 3, 2}, {2, 2, 2}}, 2);
    ASSERT_TRUE(game.launch());
    GameLayer* board = game.openBoard(7);
    ASSERT_NE(board, nullptr);
    const auto& blocks = board->getBlocks();
    EXPECT_EQ(blocks[0]->getSpriteFrameName(), "main_region_1.png");
    const float regionScale = blocks[0]->getScaleX();
    const auto look = [&] {
        std::string marks;
        for (const BlockSprite* block : blocks) marks += block->isJoined() ? '#' : '.';
        return marks;
    };
    EXPECT_EQ(look(), "#........");

    // Each pass's blocks join swollen and take the region's scale one step later. A swollen
    // block stays on the board: the blocks and the one-point gaps around them.
    const auto scales = [&] {
        std::string marks;
        for (const BlockSprite* block : blocks) marks += block->getScaleX() > regionScale * 1.01f ? '+' : '=';
        return marks;
    };
    std::vector<engine::Vec2> places;
    engine::Rect area = blocks[1]->getWorldBoundingBox();
    for (const BlockSprite* block : blocks) {
        places.push_back(block->getPosition());
        area = area.unionWithRect(block->getWorldBoundingBox());
    }
    area = engine::Rect(area.getMinX() - 1, area.getMinY() - 1, area.size.width + 2, area.size.height + 2);
    const auto outside = [&] {
        std::string marks;
        for (const BlockSprite* block : blocks) {
            const engine::Rect box = block->getWorldBoundingBox();
            marks += box.getMinX() < area.getMinX() - 0.01f || box.getMaxX() > area.getMaxX() + 0.01f ||
                             box.getMinY() < area.getMinY() - 0.01f || box.getMaxY() > area.getMaxY() + 0.01f
                         ? 'x'
                         : '.';
        }
        return marks;
    };
    game.tap(colourButton(board, 2));
    EXPECT_EQ(blocks[0]->getSpriteFrameName(), "main_region_2.png");  // the old region at once
    EXPECT_EQ(look(), "###..#..#");
    EXPECT_EQ(scales(), "=++==+==+");
    EXPECT_EQ(outside(), ".........");
    game.advance(0.03f);
    EXPECT_EQ(look(), "###..#..#");
    game.advance(0.06f);
    EXPECT_EQ(look(), "###..#.##");
    EXPECT_EQ(scales(), "=======+=");
    EXPECT_EQ(outside(), ".........");
    game.advance(0.06f);
    EXPECT_EQ(look(), "###..####");
    EXPECT_EQ(scales(), "======+==");
    EXPECT_EQ(outside(), ".........");
    game.advance(0.25f);
    for (int i : {0, 1, 2, 5, 6, 7, 8}) {
        EXPECT_EQ(blocks[i]->getSpriteFrameName(), "main_region_2.png") << i;
        EXPECT_FLOAT_EQ(blocks[i]->getScaleX(), regionScale) << i;
    }
    for (size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_NEAR(blocks[i]->getPositionX(), places[i].x, 1e-4f) << i << ": back in its place";
        EXPECT_NEAR(blocks[i]->getPositionY(), places[i].y, 1e-4f) << i << ": back in its place";
    }
    EXPECT_EQ(blocks[3]->getSpriteFrameName(), "main_box_3.png");
}

namespace {
// Per block: '#' when it shows the region's look (its colour's flat picture at the region's
// grown scale), '.' when it shows its plain picture at the plain scale, '?' for anything else.
std::string looks(const GameLayer* board, float regionScale, float plainScale) {
    std::string marks;
    for (const BlockSprite* block : board->getBlocks()) {
        const std::string colour = std::to_string(block->getBlockColor());
        const std::string frame = block->getSpriteFrameName();
        if (frame == "main_region_" + colour + ".png" && near(block->getScaleX(), regionScale, 1e-4f)) {
            marks += '#';
        } else if (frame == "main_box_" + colour + ".png" && near(block->getScaleX(), plainScale, 1e-4f)) {
            marks += '.';
        } else {
            marks += '?';
        }
    }
    return marks;
}

struct LookCase {
    std::string name;
    int stage;
    std::vector<std::vector<int>> rows;
    std::string startingRegion;
    std::vector<std::pair<int, std::string>> taps;  // colour, then the region after it
};
void PrintTo(const LookCase& c, std::ostream* out) { *out << c.name; }

const LookCase kLookCases[] = {
    // Orange runs four blocks leftwards along the third row: its last block joins in the third
    // pass, behind the scan.
    {"JoinsLeftInTheLastPass",
     7,
     {{1, 2, 2, 2}, {3, 3, 3, 2}, {2, 2, 2, 2}, {3, 3, 3, 3}},
     "#...............",
     {{2, "####...#####...."}, {3, "################"}}},
    // Orange climbs the last column: its top block joins in the third pass, behind the scan.
    {"JoinsUpInTheLastPass",
     7,
     {{1, 3, 3, 2}, {2, 3, 3, 2}, {2, 3, 3, 2}, {2, 2, 2, 2}},
     "#...............",
     {{2, "#..##..##..#####"}, {3, "################"}}},
    // Stage 39's fifth pass for blue reaches the start of the third row behind the scan.
    {"JoinsInTheFifthPassOnStage39",
     39,
     {{1, 4, 4, 4, 4, 4},
      {3, 3, 3, 3, 3, 4},
      {4, 4, 4, 4, 4, 4},
      {3, 3, 3, 3, 3, 3},
      {5, 5, 5, 5, 5, 5},
      {5, 5, 5, 5, 5, 5}},
     "#...................................",
     {{4, "######.....#######.................."},
      {3, "########################............"},
      {5, "####################################"}}},
    // The starting region's third marking pass takes in a block behind the scan.
    {"JoinsTheStartingRegionInTheLastPass",
     7,
     {{2, 2, 2, 2, 2}, {3, 3, 3, 3, 2}, {2, 2, 2, 2, 2}, {3, 3, 3, 3, 3}, {3, 3, 3, 3, 3}},
     "#####....#.####..........",
     {{3, "##########.##############"}, {2, "#########################"}}},
};
}  // namespace

class RegionLook : public testing::TestWithParam<LookCase> {};

// Whatever pass a block joined in, once a tap has settled every block of the region shows the
// region's look and every other block its plain one; the result dialog still comes 0.5 s later.
TEST_P(RegionLook, EveryBlockOfTheRegionShowsItAfterEachTap) {
    const LookCase& c = GetParam();
    GameHarness game;
    game.writeStage(c.stage, c.rows, static_cast<int>(c.taps.size()));
    ASSERT_TRUE(game.launch());
    GameLayer* board = game.openBoard(c.stage);
    ASSERT_NE(board, nullptr);
    const int size = static_cast<int>(c.rows.size());
    const float plainScale = (320.0f - size - 1) / size / kBoxWidth;
    const float regionScale = board->getBlocks()[0]->getScaleX();
    const auto region = [&] {
        std::string marks;
        for (const BlockSprite* block : board->getBlocks()) marks += block->getIsChecked() ? '#' : '.';
        return marks;
    };
    EXPECT_EQ(region(), c.startingRegion);
    EXPECT_EQ(looks(board, regionScale, plainScale), c.startingRegion);
    for (size_t k = 0; k < c.taps.size(); ++k) {
        SCOPED_TRACE("tap " + std::to_string(k + 1));
        game.tap(colourButton(board, c.taps[k].first));
        game.advance(0.45f);
        EXPECT_EQ(region(), c.taps[k].second);
        EXPECT_EQ(looks(board, regionScale, plainScale), c.taps[k].second);
    }
    EXPECT_EQ(game.hub()->getClearLayer(), nullptr);
    game.advance(0.1f);
    EXPECT_NE(game.hub()->getClearLayer(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Boards, RegionLook, testing::ValuesIn(kLookCases),
                         [](const testing::TestParamInfo<LookCase>& info) { return info.param.name; });

TEST(Board, GuideSpritesOnlyOnTheFirstStage) {
    GameHarness game;
    game.writeStage(7, uniformRows(3, 1), 1);
    ASSERT_TRUE(game.launch());
    GameLayer* board = game.openBoard(7);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->getChildByTag(GameLayer::kTagArrow), nullptr);
    EXPECT_EQ(board->getChildByTag(GameLayer::kTagTapSign), nullptr);
    for (int colour = 1; colour <= 5; ++colour) EXPECT_TRUE(colourButton(board, colour)->isEnabled());
    EXPECT_EQ(game.hub()->getTutorialLayer(), nullptr);
}

TEST(BlockSpriteTest, ColourShowsItsPictureAndKeepsTheCheckedFlag) {
    GameHarness game;
    ASSERT_TRUE(game.launch());
    BlockSprite* block = BlockSprite::create("main_box_1.png");
    ASSERT_NE(block, nullptr);
    EXPECT_FALSE(block->getIsChecked());
    EXPECT_EQ(block->getBlockColor(), 0);
    EXPECT_EQ(block->getSpriteFrameName(), "main_box_1.png");  // keeps its frame until coloured
    block->setIsChecked(true);
    for (int colour = 0; colour <= 5; ++colour) {
        block->setBlockColor(colour);
        EXPECT_EQ(block->getSpriteFrameName(), "main_box_" + std::to_string(colour) + ".png");
        EXPECT_EQ(block->getBlockColor(), colour);
        EXPECT_TRUE(block->getIsChecked());
    }
}

struct BrokenStageCase {
    std::string name;
    std::string plist;  // "" = no file at all
    std::string logged;
};
void PrintTo(const BrokenStageCase& c, std::ostream* out) { *out << c.name; }

class BrokenStage : public testing::TestWithParam<BrokenStageCase> {};

// A stage that cannot make a board is logged and the hub stays on the map.
TEST_P(BrokenStage, IsLoggedAndTheHubStaysOnTheMap) {
    const BrokenStageCase& c = GetParam();
    GameHarness game;
    if (c.plist.empty()) {
        game.removeStage(7);
    } else {
        game.writeStageText(7, c.plist);
    }
    ASSERT_TRUE(game.launch());
    EXPECT_EQ(game.openBoard(7), nullptr);
    EXPECT_EQ(game.hub()->getGameMode(), kGameModeSelection);
    EXPECT_FALSE(game.hubChild({GameScene::kTagTurnPlate})->isVisible());
    EXPECT_FALSE(game.hubChild({GameScene::kTagTarget})->isVisible());
    EXPECT_TRUE(game.logContains(c.logged)) << c.logged;
    EXPECT_EQ(game.hubChild({GameScene::kTagCover})->getOpacity(), 0);
    EXPECT_EQ(PrivateUserDefault::getLife(), 5);
}

namespace {
std::string plist(const std::string& stageBody) {
    return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>stage_7</key><dict>" + stageBody +
           "</dict></dict></plist>";
}

std::string stageWithBest(const std::string& best) {
    return plist("<key>size</key><integer>1</integer><key>1</key><integer>1</integer><key>best</key>" + best);
}

const BrokenStageCase kBrokenStages[] = {
    {"MissingFile", "", "7.plist"},
    {"WrongRootKey", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>stage_8</key><dict/></dict></plist>",
     "no key \"stage_7\""},
    {"NoSize", plist("<key>1</key><integer>1</integer><key>best</key><integer>1</integer>"), "key \"size\" is missing"},
    {"TooLarge", plist("<key>size</key><integer>25</integer>"), "outside 1..20"},
    {"NoBest", plist("<key>size</key><integer>1</integer><key>1</key><integer>1</integer>"), "key \"best\" is missing"},
    {"BestNotANumber", stageWithBest("<string>abc</string>"), "key \"best\" is \"abc\""},
    {"BestZero", stageWithBest("<integer>0</integer>"), "key \"best\" is \"0\""},
    {"BestNegative", stageWithBest("<integer>-3</integer>"), "key \"best\" is \"-3\""},
    {"BestHugeReal", stageWithBest("<real>1e10</real>"), "key \"best\" is \"1e+10\""},
    {"BestBeyond32Bits", stageWithBest("<integer>4294967296</integer>"), "key \"best\" is \"4294967296\""},
    {"BestNearIntMax", stageWithBest("<integer>2147483646</integer>"), "key \"best\" is \"2147483646\""},
    {"BestNaN", stageWithBest("<string>nan</string>"), "key \"best\" is \"nan\""},
    {"InertStart",
     plist("<key>size</key><integer>2</integer><key>1</key><integer>0</integer><key>2</key><integer>1</integer>"
           "<key>3</key><integer>1</integer><key>4</key><integer>1</integer>"),
     "top-left cell"},
};
}  // namespace

INSTANTIATE_TEST_SUITE_P(Files, BrokenStage, testing::ValuesIn(kBrokenStages),
                         [](const testing::TestParamInfo<BrokenStageCase>& info) { return info.param.name; });

// A missing cell or a colour outside 0..5 becomes an inert cell; values may be text.
namespace {
// The colours of the board built from stage 7 with this body; empty when no board opens.
std::vector<int> builtColours(GameHarness& game, const std::string& stageBody) {
    game.writeStageText(7, plist(stageBody));
    std::vector<int> colours;
    if (!game.launch()) return colours;
    GameLayer* board = game.openBoard(7);
    if (!board) return colours;
    for (const BlockSprite* block : board->getBlocks()) colours.push_back(block->getBlockColor());
    return colours;
}
}  // namespace

TEST(Board, BadCellsBecomeInert) {
    GameHarness game;
    const std::vector<int> colours = builtColours(game,
                                                  "<key>size</key><string>2</string><key>1</key><string>1</string>"
                                                  "<key>2</key><integer>9</integer><key>4</key><integer>1</integer>"
                                                  "<key>best</key><integer>1</integer>");
    EXPECT_EQ(colours, (std::vector<int>{1, 0, 0, 1}));
    EXPECT_TRUE(game.logContains("7.plist: key \"2\" has colour 9"));
    EXPECT_TRUE(game.logContains("7.plist: key \"3\" is missing"));
}

// Codes that are not numbers once read as colour 0 without a word.
TEST(Board, CellsThatAreNotNumbersAreInertAndLogged) {
    GameHarness game;
    const std::vector<int> colours = builtColours(game,
                                                  "<key>size</key><integer>2</integer><key>1</key><integer>1</integer>"
                                                  "<key>2</key><string>abc</string><key>3</key><string></string>"
                                                  "<key>4</key><string>1</string><key>best</key><integer>1</integer>");
    EXPECT_EQ(colours, (std::vector<int>{1, 0, 0, 1}));
    EXPECT_TRUE(game.logContains("7.plist: key \"2\" is \"abc\", not a number"));
    EXPECT_TRUE(game.logContains("7.plist: key \"3\" is \"\", not a number"));
}

// The target dialog, the board, the header and the result dialog all need the stage: its file is
// read once, when the target dialog opens (a crafted file once froze each of them in turn).
TEST(Board, TheStageFileIsReadOncePerPlay) {
    GameHarness game;
    game.writeStage(7, {{1, 2}, {2, 1}}, 2);
    ASSERT_TRUE(game.launch());
    PrivateUserDefault::setCurrentStage(7);
    game.hub()->showTargetLayer(7);
    game.advance(1.0f);
    ASSERT_NE(game.hub()->getTargetLayer(), nullptr);
    game.removeStage(7);
    GameLayer* board = game.openBoard(7);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->getBoardSize(), 2);
    EXPECT_FALSE(game.logContains("7.plist"));
}
