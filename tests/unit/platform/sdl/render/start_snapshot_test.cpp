#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdl/render/renderer.h"
#include "platform/engine/image.h"
#include "platform/engine/text.h"
#include "platform/testing/test_backend.h"

using namespace platform;

namespace {

// A real (offscreen) window drawn by the software renderer, the way the app
// draws: there the kept first frame goes straight into the window's pixels.
TEST(StartSnapshot, AWarmFirstFrameInAWindowShowsWhatTheColdOneDrew) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    constexpr int kSide = 160;
    SDL_Window* window = SDL_CreateWindow("t", 0, 0, kSide, kSide, SDL_WINDOW_HIDDEN);
    ASSERT_TRUE(window) << SDL_GetError();

    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("start_snapshot_test_" + std::to_string(getpid()));
    fs::create_directories(dir / "img");
    std::ofstream(dir / "img" / "moon.svg") << "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
                                              "<circle cx='5' cy='5' r='4' fill='#f8e6b0'/></svg>";
    platform::testing::TestBackend tb;
    platform::FileResources resources(dir.string());
    tb.engine.set_screen_size(kSide, kSide);
    tb.engine.register_screen("S", [](Node& root) {
        Node* moon = root.add_child("Moon");
        moon->rect = Rect::at({0, 0}, {0.5f, 0.5f}, 900, 1200, 900, 900);
        moon->add<Image>(Sprite::named("img/moon.svg"));
        Node* words = root.add_child("Words");
        words->rect = Rect::at({0, 0}, {0.5f, 0.5f}, 960, 400, 1600, 300);
        words->add<Text>("Buenas noches", 160, Color{1, 1, 1, 1});
    });
    tb.engine.load_screen("S");
    tb.step();

    auto first_frame = [&](std::size_t& textures) {
        SDL_Renderer* sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        std::vector<Uint32> pixels(std::size_t(kSide) * kSide);
        {
            // Whatever the window showed before is not what is checked.
            SDL_SetRenderDrawColor(sdl, 255, 0, 0, 255);
            SDL_RenderClear(sdl);
            SDL_RenderPresent(sdl);
            std::string error;
            auto renderer = Renderer::create(sdl, resources, error);
            EXPECT_TRUE(renderer) << error;
            if (!renderer) return pixels;
            renderer->background = Color::rgb(0x1b1440);
            renderer->use_start_snapshot((dir / "kept").string());
            EXPECT_TRUE(renderer->draw(tb.engine));
            textures = renderer->textures().texture_count() + renderer->texts().texture_count();
            SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_RGB888, pixels.data(), kSide * 4);
            SDL_RenderPresent(sdl);
            renderer->after_present();
        }
        SDL_DestroyRenderer(sdl);
        return pixels;
    };
    std::size_t cold_textures = 0, warm_textures = 0;
    std::vector<Uint32> cold = first_frame(cold_textures);
    std::vector<Uint32> warm = first_frame(warm_textures);
    EXPECT_GT(cold_textures, 0u);
    EXPECT_EQ(warm_textures, 0u);
    int wrong = 0;
    for (std::size_t i = 0; i < cold.size(); ++i) wrong += (cold[i] & 0xffffff) != (warm[i] & 0xffffff);
    EXPECT_EQ(wrong, 0);

    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    fs::remove_all(dir);
}

// A start with an empty cache shows the build's launch image of the same
// scene, scaled to whatever size the window has, letterboxed or not; a scene
// that differs draws itself.
TEST(StartSnapshot, AnEmptyCacheShowsTheLaunchImageOfTheSameSceneAtAnySize) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("launch_image_test_" + std::to_string(getpid()));
    fs::create_directories(dir / "img");
    fs::create_directories(dir / "launch");
    std::ofstream(dir / "img" / "sky.svg") << "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
                                             "<rect width='10' height='5' fill='#2a2270'/>"
                                             "<rect y='5' width='10' height='5' fill='#e8a6b4'/></svg>";
    platform::FileResources resources(dir.string());
    std::string words = "Buenos días";
    platform::testing::TestBackend tb;
    tb.engine.register_screen("S", [&](Node& root) {
        Node* sky = root.add_child("Sky");
        sky->rect = Rect::stretch();
        sky->add<Image>(Sprite::named("img/sky.svg"));
        Node* text = root.add_child("Words");
        text->rect = Rect::at({0, 0}, {0.5f, 0.5f}, 960, 400, 1600, 300);
        text->add<Text>(words, 160, Color{1, 1, 1, 1});
    });

    struct Frame {
        std::vector<Uint32> pixels;
        std::size_t textures = 0;
        std::size_t under_way = 0;  // rasters on threads after the first frame
    };
    // The first frame of a new renderer in a w x h window, the screen in
    // `viewport` (the whole window when empty).
    auto first_frame = [&](int w, int h, std::optional<SDL_Rect> viewport, const std::string& kept,
                           const std::string& launch, int frames = 1) {
        Frame f;
        int sw = viewport ? viewport->w : w, sh = viewport ? viewport->h : h;
        tb.engine.set_screen_size(sw, sh);
        tb.engine.load_screen("S");
        tb.step();
        SDL_Window* window = SDL_CreateWindow("t", 0, 0, w, h, SDL_WINDOW_HIDDEN);
        SDL_Renderer* sdl = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
        EXPECT_TRUE(sdl) << SDL_GetError();
        if (!sdl) return f;
        f.pixels.resize(std::size_t(w) * h);
        {
            SDL_SetRenderDrawColor(sdl, 255, 0, 0, 255);
            SDL_RenderClear(sdl);
            SDL_RenderPresent(sdl);
            std::string error;
            auto renderer = Renderer::create(sdl, resources, error);
            EXPECT_TRUE(renderer) << error;
            if (renderer) {
                renderer->background = Color::rgb(0x1b1440);
                renderer->letterbox = Color::rgb(0x0000ff);
                renderer->set_viewport(viewport);
                renderer->use_start_snapshot(kept, launch);
                EXPECT_TRUE(renderer->draw(tb.engine));
                f.textures = renderer->textures().texture_count() + renderer->texts().texture_count();
                f.under_way = renderer->textures().rasters_under_way();
                SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_RGB888, f.pixels.data(), w * 4);
                SDL_RenderPresent(sdl);
                renderer->after_present();
                for (int i = 1; i < frames; ++i) {
                    tb.step();
                    if (renderer->draw(tb.engine)) SDL_RenderPresent(sdl);
                    renderer->after_present();
                }
            }
        }
        SDL_DestroyRenderer(sdl);
        SDL_DestroyWindow(window);
        return f;
    };
    // Mean difference per channel of the w x h area at (x, y) of `a`
    // against all of `b`.
    auto mean_difference = [](const Frame& a, int aw, int x, int y, const Frame& b, int w, int h) {
        double sum = 0;
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) {
                Uint32 p = a.pixels[std::size_t(y + j) * aw + x + i], q = b.pixels[std::size_t(j) * w + i];
                for (int shift : {0, 8, 16}) sum += std::abs(int((p >> shift) & 0xff) - int((q >> shift) & 0xff));
            }
        return sum / (3.0 * w * h);
    };

    // The build's picture: the scene drawn at 160 x 160 and kept.
    Frame baked = first_frame(160, 160, std::nullopt, (dir / "bake").string(), "");
    ASSERT_GT(baked.textures, 0u);
    fs::rename(dir / "bake" / "first-frame.snapshot", dir / "launch" / "launch-160x160.snapshot");
    std::string launch = (dir / "launch").string();
    // Nearer in width but of another shape: never the one shown.
    std::ofstream(dir / "launch" / "launch-80x160.snapshot") << "not a picture of this scene";

    Frame drawn = first_frame(80, 80, std::nullopt, "", "");
    std::string kept = (dir / "kept").string();
    Frame shown = first_frame(80, 80, std::nullopt, kept, launch, 2);
    EXPECT_GT(drawn.textures, 0u);
    EXPECT_EQ(shown.textures, 0u) << "nothing rasterised for a frame shown from the launch image";
    // Its pictures are rasterising meanwhile, so it does not delay the
    // frame the scene draws; one the scene draws itself took them all.
    EXPECT_EQ(shown.under_way, 1u);
    EXPECT_EQ(drawn.under_way, 0u);
    EXPECT_LT(mean_difference(shown, 80, 0, 0, drawn, 80, 80), 12.0);
    // The scaled image was only near: the frame the scene drew is kept, and
    // the next start at this size shows exactly that.
    Frame again = first_frame(80, 80, std::nullopt, kept, "");
    EXPECT_EQ(again.textures, 0u);
    EXPECT_EQ(mean_difference(again, 80, 0, 0, drawn, 80, 80), 0.0);

    Frame boxed = first_frame(140, 80, SDL_Rect{30, 0, 80, 80}, "", launch);
    EXPECT_EQ(boxed.textures, 0u);
    EXPECT_LT(mean_difference(boxed, 140, 30, 0, drawn, 80, 80), 12.0);
    for (int x : {0, 29, 110, 139}) EXPECT_EQ(boxed.pixels[std::size_t(40) * 140 + x] & 0xffffff, 0x0000ffu) << x;

    words = "Buenas tardes";
    Frame other = first_frame(80, 80, std::nullopt, "", launch);
    EXPECT_GT(other.textures, 0u) << "another scene draws itself";

    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    fs::remove_all(dir);
}

}  // namespace
