/*
 * Draws the same engine state twice into one hidden window, each time with new renderers, and
 * compares the pixels. The first pass starts with nothing kept and has to build textures; the
 * second finds what the first left under the same path and must give the same picture without any.
 * Only the kept file links the passes, so their order matters.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/render/renderer.h"
#include "platform/engine/image.h"
#include "platform/engine/text.h"
#include "platform/testing/test_backend.h"

using namespace platform;

namespace {

// A real (offscreen) window drawn by the software renderer, the way the app
// draws: there the kept first frame goes straight into the window's pixels.
TEST(StartSnapshot, AWarmFirstFrameInAWindowShowsWhatTheColdOneDrew) {
    // Hints are read when video starts and the window's surface is made, so they are set before
    // both.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    constexpr int kSide = 160;
    SDL_Window* window = SDL_CreateWindow("t", 0, 0, kSide, kSide, SDL_WINDOW_HIDDEN);
    ASSERT_TRUE(window) << SDL_GetError();

    namespace fs = std::filesystem;
    // The process id keeps runs at the same time out of each other's folders.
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
    // The only step: the scene stays still between the two passes, so a pixel that differs comes
    // from the drawing.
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
            // On failure the pixels stay zero and textures is not set, so the cold count below
            // stays 0 and fails too.
            if (!renderer) return pixels;
            renderer->background = Color::rgb(0x1b1440);
            renderer->use_start_snapshot((dir / "kept").string());
            EXPECT_TRUE(renderer->draw(tb.engine));
            textures = renderer->textures().texture_count() + renderer->texts().texture_count();
            // Read before presenting, because SDL does not promise the back buffer's contents
            // afterwards. Each pixel takes 4 bytes, so a row is 160 * 4 = 640.
            SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_RGB888, pixels.data(), kSide * 4);
            SDL_RenderPresent(sdl);
            renderer->after_first_present();
        }
        // The block above has already destroyed the Renderer, which must go before the SDL
        // renderer it draws with.
        SDL_DestroyRenderer(sdl);
        return pixels;
    };
    std::size_t cold_textures = 0, warm_textures = 0;
    std::vector<Uint32> cold = first_frame(cold_textures);
    std::vector<Uint32> warm = first_frame(warm_textures);
    EXPECT_GT(cold_textures, 0u);
    // Matching pixels alone could mean the scene was simply drawn again; zero textures shows it
    // was not.
    EXPECT_EQ(warm_textures, 0u);
    int wrong = 0;
    // RGB888 leaves the top byte of each pixel unused, so the mask keeps it out of the comparison.
    for (std::size_t i = 0; i < cold.size(); ++i) wrong += (cold[i] & 0xffffff) != (warm[i] & 0xffffff);
    EXPECT_EQ(wrong, 0);

    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    fs::remove_all(dir);
}

}  // namespace
