// Sheets decoded ahead on the decoder's thread against sheets loaded on first use.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/platform/Log.h"
#include "engine/platform/PixelFile.h"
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

// Writes the picture's straight RGBA pixels as the browser page does, cut after `rows` rows.
void writePixelFile(const std::string& path, SDL_Surface* picture, int rows) {
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(picture, SDL_PIXELFORMAT_RGBA32, 0);
    ASSERT_NE(rgba, nullptr) << SDL_GetError();
    std::ofstream file(path, std::ios::binary);
    file.write(engine::PixelFile::MAGIC, engine::PixelFile::MAGIC_BYTES);
    for (uint32_t side : {uint32_t(rgba->w), uint32_t(rgba->h)})
        for (int shift = 0; shift <= 24; shift += 8) file.put(static_cast<char>(side >> shift));
    for (int y = 0; y < rows; ++y)
        file.write(static_cast<const char*>(rgba->pixels) + y * rgba->pitch, std::streamsize{rgba->w} * 4);
    SDL_FreeSurface(rgba);
}

// A sheet given as its pixels (what the browser page writes from the WebP it decoded) makes the
// texture and opacity of its PNG, and is removed once read (the PNG stays); a pixel file that ends
// early is refused with a log line.
TEST(TextureCacheTest, APixelFileMakesTheSheetOfItsPng) {
    SDL_Surface* output = SDL_CreateRGBSurfaceWithFormat(0, 2048, 2048, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(output);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    const std::string png = IMAGES + "main_image.png";
    const std::string pixels = ::testing::TempDir() + "main_image_pixels.png";
    const std::string shortPixels = ::testing::TempDir() + "main_image_short.png";
    SDL_Surface* picture = IMG_Load(png.c_str());
    ASSERT_NE(picture, nullptr) << IMG_GetError();
    writePixelFile(pixels, picture, picture->h);
    writePixelFile(shortPixels, picture, picture->h - 1);
    SDL_FreeSurface(picture);
    std::vector<std::string> lines;
    engine::Log::setSink([&lines](const std::string& line) { lines.push_back(line); });
    {
        TextureCache cache(renderer);
        TextureCache::Sheet* expected = cache.get(png);
        TextureCache::Sheet* sheet = cache.get(pixels);
        ASSERT_NE(expected, nullptr);
        ASSERT_NE(sheet, nullptr);
        ASSERT_EQ(sheet->width, expected->width);
        ASSERT_EQ(sheet->height, expected->height);
        EXPECT_EQ(sheet->opaque, expected->opaque);
        EXPECT_EQ(pixelsOf(renderer, sheet->texture, sheet->width, sheet->height),
                  pixelsOf(renderer, expected->texture, expected->width, expected->height));
        EXPECT_TRUE(lines.empty());
        EXPECT_FALSE(std::filesystem::exists(pixels)) << "the pixel file was kept after it was read";
        EXPECT_TRUE(std::filesystem::exists(png)) << "the PNG was removed";
        EXPECT_EQ(cache.get(shortPixels), nullptr);
    }
    engine::Log::setSink(nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("ends before"), std::string::npos) << lines[0];
    std::remove(pixels.c_str());
    std::remove(shortPixels.c_str());
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(output);
}

}  // namespace
