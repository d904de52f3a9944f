// Grey captions on the pale dialog boards, measured in the drawn frame: the darkest pixel of
// each caption (its letters) against the lightest (the board) reads at 4.5:1 or better.
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "game/common/GameConstants.h"
#include "game/save/PrivateUserDefault.h"
#include "game/scene/GameScene.h"
#include "tests/game/support/GameHarness.h"

namespace {
constexpr float kPixelsPerPoint = 2;  // a 640 x 1136 window

// Relative luminance of an sRGB colour, as the contrast ratio of the web's accessibility rules defines it.
double luminance(uint8_t r, uint8_t g, uint8_t b) {
    // Turns one 0 to 255 channel into linear light: a straight line near black, a power curve
    // above it. The weighted sum then runs from 0 for black to 1 for white.
    const auto channel = [](uint8_t v) {
        const double c = v / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
}

std::vector<const engine::Label*> greyCaptions(const engine::Node* root) {
    std::vector<const engine::Label*> captions;
    std::function<void(const engine::Node*)> walk = [&](const engine::Node* node) {
        // A hidden node ends the walk for its whole subtree, since its children are not drawn
        // either.
        if (!node->isVisible()) return;
        auto* label = dynamic_cast<const engine::Label*>(node);
        // Displayed opacity includes the parents' fading. A caption still fading would blend into
        // the board and measure too low, so only fully opaque ones are taken.
        if (label && label->getColor() == kCaptionGrey && label->getDisplayedOpacity() == 255)
            captions.push_back(label);
        for (const engine::Node* child : node->getChildren()) walk(child);
    };
    walk(root);
    return captions;
}

// The contrast between the darkest and the lightest pixel inside the label's box.
double contrastInFrame(SDL_Surface* frame, const engine::Label* label) {
    const engine::Rect box = label->getWorldBoundingBox();
    const float height = engine::Director::getInstance()->getWinSize().height;
    const int left = static_cast<int>(box.getMinX() * kPixelsPerPoint);
    const int right = static_cast<int>(box.getMaxX() * kPixelsPerPoint);
    // World y grows upwards and frame rows grow downwards, so the box is flipped. In a window 568
    // points high, a top edge at 500 gives row (568 - 500) * 2 = 136.
    const int top = static_cast<int>((height - box.getMaxY()) * kPixelsPerPoint);
    const int bottom = static_cast<int>((height - box.getMinY()) * kPixelsPerPoint);
    // Both start at the wrong end so that the first pixel sets them. A box wholly outside the
    // frame leaves them there and gives about 0.05, which fails the 4.5 check.
    double darkest = 1, lightest = 0;
    for (int y = std::max(0, top); y < std::min(frame->h, bottom); ++y) {
        for (int x = std::max(0, left); x < std::min(frame->w, right); ++x) {
            uint8_t r, g, b;
            // Rows are pitch bytes apart, which may exceed the width times 4. The 4 bytes per
            // pixel hold because the caller converts the frame to RGBA32.
            const auto* row = static_cast<const uint8_t*>(frame->pixels) + y * frame->pitch;
            SDL_GetRGB(*reinterpret_cast<const uint32_t*>(row + x * 4), frame->format, &r, &g, &b);
            darkest = std::min(darkest, luminance(r, g, b));
            lightest = std::max(lightest, luminance(r, g, b));
        }
    }
    return (lightest + 0.05) / (darkest + 0.05);
}

class CaptionContrast : public testing::TestWithParam<std::string> {};

TEST_P(CaptionContrast, GreyCaptionsReadAtFourAndAHalfToOne) {
    GameHarness game({.language = GetParam()});
    // One tap of colour 2 clears this board, which matches its par of 1.
    game.writeStage(7, {{1, 2}, {2, 2}}, 1);
    PrivateUserDefault::setBestStage(6);
    ASSERT_TRUE(game.launch());
    game.advance(0.5f);
    // Per process: several test runs may share the machine's temporary folder.
    const std::string png = (std::filesystem::temp_directory_path() /
                             ("contrast-" + GetParam() + "-" + std::to_string(::getpid()) + ".png"))
                                .string();
    int measured = 0;
    const auto measure = [&](int tag, const char* name) {
        SCOPED_TRACE(name);
        // Lets the dialog's entrance finish, so captions are opaque and at rest when the frame is
        // taken.
        game.advance(2.5f);
        engine::Node* dialog = game.hubChild({tag});
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(game.shot(png));
        SDL_Surface* loaded = IMG_Load(png.c_str());
        ASSERT_NE(loaded, nullptr);
        SDL_Surface* frame = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        const auto captions = greyCaptions(dialog);
        // Without this a dialog whose captions were not found would pass, as the loop below would
        // check nothing.
        EXPECT_FALSE(captions.empty());
        for (const engine::Label* caption : captions) {
            EXPECT_GE(contrastInFrame(frame, caption), 4.5) << caption->getString();
            ++measured;
        }
        SDL_FreeSurface(frame);
    };

    game.hub()->showTargetLayer(7);
    measure(GameScene::kTagTargetDialog, "target");
    game.hub()->getChildByTag(GameScene::kTagTargetDialog)->removeFromParent();
    game.hub()->showBackLayer(false);

    // With a par of 1 the single tap is a clear, while four taps, par plus 3, are a failure. Each
    // result dialog has its own captions to measure.
    for (const std::vector<int>& taps : {std::vector<int>{2}, std::vector<int>{3, 4, 5, 2}}) {
        PrivateUserDefault::setCurrentStage(7);
        game.hub()->showBackOfGameLayer(true, false);
        game.advance(1.1f);
        for (int colour : taps) {
            game.tap(game.hubChild({GameScene::kTagGame, 4, 4 + colour}));
        }
        game.advance(0.6f);
        measure(GameScene::kTagClear, taps.size() == 1 ? "result, a clear" : "result, a failure");
        // The dialog is removed by hand and the covers are withdrawn, so the next round starts
        // from the map.
        game.hub()->getChildByTag(GameScene::kTagClear)->removeFromParent();
        game.hub()->showBackLayer(false);
        game.hub()->showBackOfGameLayer(false, false);
        game.advance(1.1f);
    }

    PrivateUserDefault::setLife(0);
    game.hub()->showIAPLayer();
    measure(GameScene::kTagIAP, "refill");
    // A floor on the total over the four dialogs, in case the search quietly starts to miss
    // captions.
    EXPECT_GE(measured, 8);
    std::filesystem::remove(png);
}

INSTANTIATE_TEST_SUITE_P(Languages, CaptionContrast, testing::Values("en", "ja"));
}  // namespace
