// The main menu's frame time (update and draw) on SDL's software renderer at
// 1080 x 1920, frame by frame beside the least an SDL2 program does for a
// full screen: clear and copy one full-screen texture. Both run in the same
// process on the same renderer, interleaved, so a busy machine weighs on
// both. Reports the medians and their ratio.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app_services.h"
#include "platform/desktop/late/audio/desktop_audio.h"
#include "platform/sdl/render/renderer.h"
#include "platform/engine/node.h"
#include "app/pantallas.h"

namespace {

using platform::Node;
using platform::Vec2;
using Clock = std::chrono::steady_clock;
constexpr int kWidth = 1080, kHeight = 1920;
constexpr int kWarmUp = 60;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// A full-screen picture with some variation, in the window's own format.
SDL_Texture* reference_texture(SDL_Renderer* r, Uint32 format) {
    SDL_Texture* t = SDL_CreateTexture(r, format, SDL_TEXTUREACCESS_STATIC, kWidth, kHeight);
    if (!t) return nullptr;
    SDL_PixelFormat* f = SDL_AllocFormat(format);
    std::vector<Uint32> px(std::size_t(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            px[std::size_t(y) * kWidth + x] = SDL_MapRGB(f, Uint8(20 + y * 60 / kHeight), 18, Uint8(51 + x * 60 / kWidth));
    SDL_FreeFormat(f);
    SDL_UpdateTexture(t, nullptr, px.data(), kWidth * 4);
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 600;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--frames") == 0) frames = std::max(1, std::atoi(argv[i + 1]));

    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER | SDL_INIT_AUDIO) != 0 || TTF_Init() != 0) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return 1;
    }
    IMG_Init(IMG_INIT_PNG);
    SDL_Window* window =
        SDL_CreateWindow("bench", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kWidth, kHeight, SDL_WINDOW_HIDDEN);
    SDL_Renderer* sdl = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    if (!sdl) {
        std::fprintf(stderr, "window: %s\n", SDL_GetError());
        return 1;
    }
    int status = 0;
    {
        AppServices app;
        std::string error;
        auto renderer = platform::Renderer::create(sdl, app.resources(), error);
        SDL_Texture* texture = reference_texture(sdl, SDL_GetWindowPixelFormat(window));
        if (!renderer || !texture) {
            std::fprintf(stderr, "renderer: %s%s\n", error.c_str(), SDL_GetError());
            return 1;
        }
        // The music plays as it does on the menu, on the audio thread.
        platform::DesktopAudio audio(platform::services(), {VELUNORA_MEDIA_DIR});
        app.engine.set_screen_size(kWidth, kHeight);
        RegistrarPantallas(app.engine);
        app.engine.load_screen("MainMenu");

        // One frame of the menu, then one of the bare loop; returns whether
        // the menu painted anything.
        auto pair = [&](double& menu_ms, double& update_ms, double& bare_ms) {
            auto t0 = Clock::now();
            app.engine.frame(1.0f / 60);
            update_ms = ms_since(t0);
            bool painted = renderer->draw(app.engine);
            // As the app does: a frame where nothing changed presents nothing.
            if (painted) SDL_RenderPresent(sdl);
            menu_ms = ms_since(t0);

            auto t1 = Clock::now();
            SDL_SetRenderDrawColor(sdl, 20, 18, 51, 255);
            SDL_RenderClear(sdl);
            SDL_RenderCopy(sdl, texture, nullptr, nullptr);
            SDL_RenderPresent(sdl);
            bare_ms = ms_since(t1);
            return painted;
        };

        std::vector<double> menu, update, bare, painting;
        for (int i = 0; i < kWarmUp + frames; ++i) {
            double a = 0, u = 0, b = 0;
            bool painted = pair(a, u, b);
            if (i >= kWarmUp) {
                menu.push_back(a);
                update.push_back(u);
                bare.push_back(b);
                if (painted) painting.push_back(a);
            }
        }
        if (app.engine.current_screen() != "MainMenu") {
            std::fprintf(stderr, "the main menu did not open\n");
            status = 1;
        }
        double m = median(menu), r = median(bare);
        std::printf(
            "main menu idle frame (software renderer, %dx%d, median of %d): app %.2f ms (update %.2f ms), bare SDL2 "
            "%.2f ms, ratio %.2f (target <= 1.5)%s\n",
            kWidth, kHeight, frames, m, median(update), r, m / r, m / r <= 1.5 ? "" : "  TARGET MISSED");
        std::printf("  frames that painted: %zu of %d, median %.2f ms, slowest %.2f ms\n", painting.size(), frames,
                    painting.empty() ? 0.0 : median(painting),
                    menu.empty() ? 0.0 : *std::max_element(menu.begin(), menu.end()));

        // After a tap on the angel it looks up: its head and wings turn, the
        // costliest thing the menu draws. Five taps, the look-up's frames.
        std::vector<double> looking, bare_looking;
        for (int tap = 0; tap < 5; ++tap) {
            if (Node* angel = app.engine.find("MainMenu/Angel")) {
                Vec2 size = angel->size();
                Vec2 centre{(0.5f - angel->rect.pivot.x) * size.x, (0.5f - angel->rect.pivot.y) * size.y};
                Vec2 px = app.engine.canvas_to_pixel(angel->local_to_canvas().apply(centre));
                app.engine.pointer_down(px);
                app.engine.pointer_up(px);
            }
            for (int i = 0; i < 90; ++i) {
                double a = 0, u = 0, b = 0;
                pair(a, u, b);
                looking.push_back(a);
                bare_looking.push_back(b);
            }
        }
        double look = median(looking) / median(bare_looking);
        std::printf(
            "main menu after a tap on the angel, looking up (median of %zu frames): app %.2f ms, bare SDL2 %.2f ms, "
            "ratio %.2f (target <= 1.5)%s\n",
            looking.size(), median(looking), median(bare_looking), look, look <= 1.5 ? "" : "  TARGET MISSED");
        SDL_DestroyTexture(texture);
    }
    SDL_DestroyRenderer(sdl);
    SDL_DestroyWindow(window);
    TTF_Quit();
    IMG_Quit();
    SDL_Quit();
    return status;
}
