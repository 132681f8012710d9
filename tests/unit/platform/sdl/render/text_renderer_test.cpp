#include "platform/sdl/render/text_renderer.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/sdl/render/font_finder.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// A copy of a font file whose bytes go bad while it still reads as the
// same file (same size and time), as the disk cache tells files apart.
void spoil(const fs::path& file) {
    const auto time = fs::last_write_time(file);
    const auto size = fs::file_size(file);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << std::string(size, '\0');
    fs::last_write_time(file, time);
}

// A warm start's texts come straight from the disk cache into textures: the
// very pixels the cold start rendered, with no font opened to make them.
TEST(TextRenderer, AKeptTextComesBackFromDiskWithoutItsFont) {
    const fs::path dir = fs::temp_directory_path() / ("text_renderer_test_" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::string error;
    std::optional<FontFiles> found = find_fonts("", error);
    ASSERT_TRUE(found) << error;
    FontFiles fonts{(dir / "regular.ttf").string(), (dir / "bold.ttf").string()};
    fs::copy_file(found->regular, fonts.regular);
    fs::copy_file(found->bold, fonts.bold);

    constexpr int kW = 400, kH = 120;
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(target);
    ASSERT_TRUE(target && sdl);
    const TextStyle style{48, true, 300, HAlign::Left, 50};
    // The text drawn onto a cleared target, as its pixels there.
    auto drawn = [&](TextRenderer& texts, SDL_Rect& size) {
        TextureRef t = texts.text("Respira hondo", style);
        std::vector<Uint32> pixels;
        if (!t) return pixels;
        size = {0, 0, t.width, t.height};
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderClear(sdl);
        SDL_RenderCopy(sdl, t.texture, nullptr, &size);
        SDL_RenderFlush(sdl);
        pixels.resize(std::size_t(kW) * kH);
        for (int y = 0; y < kH; ++y)
            std::memcpy(&pixels[std::size_t(y) * kW], static_cast<const Uint8*>(target->pixels) + y * target->pitch, kW * 4);
        return pixels;
    };
    SDL_Rect cold_size{}, warm_size{};
    std::vector<Uint32> cold, warm;
    {
        auto texts = TextRenderer::create(sdl, fonts, error);
        ASSERT_TRUE(texts) << error;
        texts->use_disk_cache((dir / "cache").string());
        cold = drawn(*texts, cold_size);
    }  // its disk cache is written once it goes
    spoil(fonts.regular);
    spoil(fonts.bold);
    {
        auto texts = TextRenderer::create(sdl, fonts, error);
        ASSERT_TRUE(texts) << error;
        texts->use_disk_cache((dir / "cache").string());
        warm = drawn(*texts, warm_size);
    }
    ASSERT_FALSE(cold.empty());
    ASSERT_FALSE(warm.empty()) << "the text was not read from the disk cache";
    EXPECT_EQ(warm_size.w, cold_size.w);
    EXPECT_EQ(warm_size.h, cold_size.h);
    EXPECT_TRUE(warm == cold);

    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(target);
    fs::remove_all(dir);
}

}  // namespace
