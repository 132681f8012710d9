// The main menu's frame time (update and draw) on SDL's software renderer,
// frame by frame beside the least an SDL2 program does for a full screen
// (frame_timing.h), interleaved in one process so a busy machine weighs on
// both: at 1080 x 1920 idle and after taps on the angel, then idle at
// 1080 x 2340 against 1080 x 1920, where the cost should follow the pixels.
// Reports the medians and their ratios.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/pantallas.h"
#include "app_services.h"
#include "frame_timing.h"
#include "platform/desktop/late/audio/desktop_audio.h"
#include "platform/engine/node.h"
#include "platform/sdl/render/renderer.h"

namespace {

using platform::Node;
using platform::Vec2;
using bench::median;
constexpr int kWarmUp = 60;

struct Idle {
    double menu = 0, update = 0, bare = 0;
    std::size_t painting = 0;
    double painting_ms = 0, slowest = 0;
    bool opened = false;
};

// The menu at w x h: `frames` idle frames, then, when `look_up` is set, five
// taps on the angel and the frames of its look-up.
Idle run(int w, int h, int frames, bool look_up) {
    Idle out;
    // The reference draws in a window of its own, so it does not spoil the
    // pixels the app's window keeps between frames.
    bench::Window window(w, h), reference(w, h);
    if (!window.ok() || !reference.ok()) {
        std::fprintf(stderr, "window: %s\n", SDL_GetError());
        return out;
    }
    AppServices app;
    std::string error;
    auto renderer = platform::Renderer::create(window.sdl(), app.resources(), error);
    if (!renderer) {
        std::fprintf(stderr, "renderer: %s\n", error.c_str());
        return out;
    }
    // The music plays as it does on the menu, on the audio thread.
    platform::DesktopAudio audio(platform::services(), {VELUNORA_MEDIA_DIR});
    app.engine.set_screen_size(w, h);
    RegistrarPantallas(app.engine);
    app.engine.load_screen("MainMenu");

    // One frame of the menu, then one of the reference; returns whether the
    // menu painted anything.
    auto pair = [&](double& menu_ms, double& update_ms, double& bare_ms) {
        auto t0 = bench::Clock::now();
        app.engine.frame(1.0f / 60);
        update_ms = bench::ms_since(t0);
        bool painted = renderer->draw(app.engine);
        // As the app does: a frame where nothing changed presents nothing.
        if (painted) SDL_RenderPresent(window.sdl());
        menu_ms = bench::ms_since(t0);
        bare_ms = reference.reference_frame();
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
    out.opened = app.engine.current_screen() == "MainMenu";
    if (!out.opened) std::fprintf(stderr, "the main menu did not open\n");
    out.menu = median(menu);
    out.update = median(update);
    out.bare = median(bare);
    out.painting = painting.size();
    out.painting_ms = median(painting);
    out.slowest = menu.empty() ? 0.0 : *std::max_element(menu.begin(), menu.end());
    std::printf(
        "main menu idle frame (software renderer, %dx%d, median of %d): app %.2f ms (update %.2f ms), bare SDL2 "
        "%.2f ms, ratio %.2f (target <= 1.5)%s\n",
        w, h, frames, out.menu, out.update, out.bare, out.menu / out.bare,
        out.menu / out.bare <= 1.5 ? "" : "  TARGET MISSED");
    std::printf("  frames that painted: %zu of %d, median %.2f ms, slowest %.2f ms\n", out.painting, frames,
                out.painting_ms, out.slowest);
    if (!look_up) return out;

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
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 600;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--frames") == 0) frames = std::max(1, std::atoi(argv[i + 1]));
    if (!bench::start_sdl()) return 1;
    Idle usual = run(1080, 1920, frames, true);
    Idle tall = run(1080, 2340, frames, false);
    // The taller screen has 1.22 times the pixels: a still menu should cost
    // about that much more, not a full repaint's worth.
    double ratio = tall.menu / usual.menu;
    std::printf(
        "main menu idle frame, 1080x2340 against 1080x1920 (software renderer, median of %d each): %.3f ms against "
        "%.3f ms, ratio %.2f (target <= 1.5)%s\n",
        frames, tall.menu, usual.menu, ratio, ratio <= 1.5 ? "" : "  TARGET MISSED");
    bench::stop_sdl();
    return usual.opened && tall.opened ? 0 : 1;
}
