// Label pictures and the font faces behind them: the measurer and the renderer share one face
// per font file, and the pictures stay under a memory cap.
#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/render/TextTextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "engine/sdl/FontFaces.h"
#include "engine/sdl/SystemFontMeasurer.h"

using namespace engine;

namespace {

TEST(FontFacesTest, OneFacePerFileServesEverySizeAskedFor) {
    std::string file = SystemFontMeasurer::fontFileFor("Stage 1", "Arial");
    ASSERT_FALSE(file.empty());
    TTF_Font* small = FontFaces::shared().at(file, 20);
    ASSERT_NE(small, nullptr);
    const int smallHeight = TTF_FontHeight(small);
    TTF_Font* large = FontFaces::shared().at(file, 60);
    EXPECT_EQ(large, small);
    EXPECT_GT(TTF_FontHeight(large), 2 * smallHeight);
    EXPECT_EQ(TTF_FontHeight(FontFaces::shared().at(file, 20)), smallHeight);
}

// The measurer and the label pictures ask for the same face at different sizes, one after the
// other: each must get its own size.
TEST(FontFacesTest, MeasuringBetweenDrawingsAtAnotherSizeKeepsItsSize) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr);
    {
        SystemFontMeasurer measurer;
        Director::getInstance()->setContentScaleFactor(1);
        Size before = measurer.measure("Stage 100", "Arial", 20);
        TextTextureCache texts(renderer);
        Label* label = Label::createWithSystemFont("Stage 100", "Arial", 50);
        SDL_Texture* picture = texts.get(*label, 1);
        ASSERT_NE(picture, nullptr);
        int width = 0, height = 0;
        SDL_QueryTexture(picture, nullptr, nullptr, &width, &height);
        EXPECT_GT(width, 2 * before.width);
        Size after = measurer.measure("Stage 100", "Arial", 20);
        EXPECT_EQ(after.width, before.width);
        EXPECT_EQ(after.height, before.height);
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}

// A new text every frame (a countdown, a score) for longer than pictures are kept: the oldest
// pictures go once the cap is reached, the newest stay.
TEST(TextTextureCacheTest, PicturesBeyondTheMemoryCapGoLeastRecentlyDrawnFirst) {
    constexpr size_t CAP = 8u << 20;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr);
    {
        TextTextureCache texts(renderer);
        SDL_Texture* last = nullptr;
        size_t largest = 0;
        for (int frame = 0; frame < 100; ++frame) {
            Label* label = Label::createWithSystemFont("Countdown " + std::to_string(frame), "Arial", 120);
            last = texts.get(*label, 1);
            ASSERT_NE(last, nullptr);
            texts.endFrame();
            largest = std::max(largest, texts.bytes());
        }
        EXPECT_LE(largest, CAP);
        EXPECT_GT(largest, CAP / 2) << "the cap, not a smaller figure, decides";
        EXPECT_LT(texts.size(), 100u);
        Label* newest = Label::createWithSystemFont("Countdown 99", "Arial", 120);
        EXPECT_EQ(texts.get(*newest, 1), last);
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}

// A text that no label draws any more goes some frames later (the cache is swept now and then,
// not every frame); a text drawn every frame stays the same picture.
TEST(TextTextureCacheTest, PicturesNoLabelDrawsGoAfterAWhileAndDrawnOnesStay) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr);
    {
        TextTextureCache texts(renderer);
        Label* gone = Label::createWithSystemFont("Turn 1", "Arial", 20);
        Label* kept = Label::createWithSystemFont("Turn 2", "Arial", 20);
        texts.get(*gone, 1);
        SDL_Texture* keptPicture = texts.get(*kept, 1);
        auto drawFrames = [&](int frames) {
            for (int frame = 0; frame < frames; ++frame) {
                EXPECT_EQ(texts.get(*kept, 1), keptPicture);
                texts.endFrame();
            }
        };
        drawFrames(100);
        EXPECT_EQ(texts.size(), 2u) << "recently drawn";
        drawFrames(100);
        EXPECT_EQ(texts.size(), 1u);
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}

}  // namespace
