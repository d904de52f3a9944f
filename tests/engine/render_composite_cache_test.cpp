// The composite cache filled past its memory cap on SDL's software renderer.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "engine/render/CompositeCache.h"
#include "engine/render/GeometryBatch.h"

using engine::CompositeCache;

namespace {

// Pictures of 256 x 256 pixels, 256 KiB each as composites, told apart by their colour.
constexpr int SIDE = 256;
constexpr size_t PICTURE_BYTES = SIDE * SIDE * 4;

class CompositeCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        output = SDL_CreateRGBSurfaceWithFormat(0, SIDE, SIDE, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = SDL_CreateSoftwareRenderer(output);
        ASSERT_NE(renderer, nullptr) << SDL_GetError();
        ASSERT_TRUE(CompositeCache::worksFor(renderer, SDL_PIXELFORMAT_ARGB8888));
        sheet = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 8, 8);
        ASSERT_NE(sheet, nullptr) << SDL_GetError();
        const std::vector<Uint32> pixels(64, 0xff80c040);
        SDL_UpdateTexture(sheet, nullptr, pixels.data(), 8 * 4);
        pending = std::make_unique<engine::GeometryBatch>(renderer, true);
        cache = std::make_unique<CompositeCache>(renderer, SDL_PIXELFORMAT_ARGB8888);
    }
    void TearDown() override {
        cache.reset();
        SDL_DestroyTexture(sheet);
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(output);
    }

    // The composite of picture `n`, or nullptr when there is none yet.
    SDL_Texture* ask(int n) {
        const SDL_Color tint{static_cast<Uint8>(n), static_cast<Uint8>(n >> 8), 255, 255};
        const float side = SIDE;
        // Bottom left, bottom right, top left, top right.
        const SDL_Vertex corners[4] = {
            {{0, side}, tint, {0, 1}}, {{side, side}, tint, {1, 1}}, {{0, 0}, tint, {0, 0}}, {{side, 0}, tint, {1, 0}}};
        return cache->get(sheet, corners, true, nullptr, *pending);
    }

    // Two drawings asking for pictures first..last-1, which makes their composites.
    void drawTwice(int first, int last) {
        for (int drawing = 0; drawing < 2; ++drawing) {
            for (int n = first; n < last; ++n) ask(n);
            cache->endDrawing();
            EXPECT_LE(cache->bytes(), CompositeCache::MAX_BYTES) << "after pictures " << first << ".." << last - 1;
        }
    }

    // The memory of the distinct composites, read from the textures themselves.
    static size_t textureBytes(const std::set<SDL_Texture*>& composites) {
        size_t bytes = 0;
        for (SDL_Texture* composite : composites) {
            int width = 0, height = 0;
            SDL_QueryTexture(composite, nullptr, nullptr, &width, &height);
            bytes += static_cast<size_t>(width) * height * 4;
        }
        return bytes;
    }

    SDL_Surface* output = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* sheet = nullptr;
    std::unique_ptr<engine::GeometryBatch> pending;
    std::unique_ptr<CompositeCache> cache;
};

// Filled to the cap, then with half as much again: the least recently used half of the first
// pictures goes, what is kept takes exactly the cap, and the accounted bytes are the textures'.
TEST_F(CompositeCacheTest, TheLeastRecentlyUsedGoBeyondTheMemoryCap) {
    const int fits = static_cast<int>(CompositeCache::MAX_BYTES / PICTURE_BYTES);
    ASSERT_GE(fits, 4);
    const int older = fits, newer = fits / 2;

    drawTwice(0, older);
    EXPECT_EQ(cache->bytes(), older * PICTURE_BYTES);
    drawTwice(older, older + newer);

    std::set<SDL_Texture*> kept;
    for (int n = older; n < older + newer; ++n) {
        SDL_Texture* composite = ask(n);
        EXPECT_NE(composite, nullptr) << "recently used picture " << n << " was dropped";
        kept.insert(composite);
    }
    int olderKept = 0;
    for (int n = 0; n < older; ++n) {
        SDL_Texture* composite = ask(n);
        olderKept += composite != nullptr;
        if (composite) kept.insert(composite);
    }
    EXPECT_EQ(olderKept, fits - newer);
    EXPECT_EQ(cache->bytes(), CompositeCache::MAX_BYTES);
    EXPECT_EQ(textureBytes(kept), cache->bytes());
    EXPECT_EQ(kept.size(), static_cast<size_t>(fits));
}

}  // namespace
