// Sheets decoded ahead on the decoder's thread against sheets loaded on first use.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/TextureCache.h"

using engine::TextureCache;

namespace {

const std::string IMAGES = std::string(TESSOLIN_ASSET_ROOT) + "/images/";

std::vector<Uint32> pixelsOf(SDL_Renderer* renderer, SDL_Texture* texture, int width, int height) {
    std::vector<Uint32> pixels(static_cast<size_t>(width) * height);
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_Rect area{0, 0, width, height};
    SDL_RenderCopy(renderer, texture, &area, &area);
    SDL_RenderReadPixels(renderer, &area, SDL_PIXELFORMAT_ARGB8888, pixels.data(), width * 4);
    return pixels;
}

// However far the decoder's thread has gone when a sheet is first asked for (done, busy with
// it, not yet at it, or never told of it), and whether its texture was made before, the sheet
// has the pixels and opacity of one loaded on first use; a missing picture is nullptr either way.
TEST(TextureCacheTest, SheetsDecodedAheadEqualSheetsLoadedOnFirstUse) {
    SDL_Surface* output = SDL_CreateRGBSurfaceWithFormat(0, 2048, 2048, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(output);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    const std::vector<std::string> sheets = {IMAGES + "main_image.png", IMAGES + "select_image.png",
                                             IMAGES + "setting_image.png", IMAGES + "no_such_image.png"};
    {
        TextureCache onFirstUse(renderer);
        for (size_t askedFirst = 0; askedFirst < 2 * sheets.size(); ++askedFirst) {
            TextureCache ahead(renderer);
            ahead.decodeAhead({sheets.begin(), sheets.end() - 1});
            if (askedFirst >= sheets.size()) {
                SDL_Delay(200);
                ahead.makeDecodedTexture();
            }
            for (size_t i = 0; i < sheets.size(); ++i) {
                const std::string& path = sheets[(askedFirst + i) % sheets.size()];
                TextureCache::Sheet* expected = onFirstUse.get(path);
                TextureCache::Sheet* sheet = ahead.get(path);
                if (!expected) {
                    EXPECT_EQ(sheet, nullptr) << path;
                    continue;
                }
                ASSERT_NE(sheet, nullptr) << path;
                ASSERT_EQ(sheet->width, expected->width) << path;
                ASSERT_EQ(sheet->height, expected->height) << path;
                EXPECT_EQ(sheet->opaque, expected->opaque) << path;
                EXPECT_EQ(pixelsOf(renderer, sheet->texture, sheet->width, sheet->height),
                          pixelsOf(renderer, expected->texture, expected->width, expected->height))
                    << path;
            }
        }
        EXPECT_EQ(onFirstUse.get(sheets.back()), nullptr);
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(output);
}

}  // namespace
