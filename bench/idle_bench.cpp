// CPU use of the app's real frame loop while nothing moves: the headless
// desktop app on a real screen (--screen, the meditations by default) once
// its tweens ended, with no playing track and no input, measured over a
// window of real time. Without a server its requests fail, as offline. With --after-menu the screen is
// reached from the main menu, so the background music goes on playing (an
// audio thread mixes it) while the loop itself has nothing to do.
#include <SDL2/SDL.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <string>
#include <thread>

#include "app_services.h"
#include "platform/desktop/app/desktop_app.h"
#include "platform/desktop/late/audio/desktop_audio.h"
#include "app/pantallas.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Sample {
    double cpu_s = 0;  // user + system time of every thread
    Clock::time_point at;
    long frames = 0;
};

double cpu_seconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto s = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return s(u.ru_utime) + s(u.ru_stime);
}

// Taken on the main thread, as a posted task: the wake-up it causes is one
// frame, which the report leaves out.
Sample sample_on_main(platform::Engine& engine, bool then_quit) {
    std::promise<Sample> p;
    auto f = p.get_future();
    engine.post([&engine, &p, then_quit] {
        p.set_value({cpu_seconds(), Clock::now(), engine.frame_count()});
        if (then_quit) {
            SDL_Event q{};
            q.type = SDL_QUIT;
            SDL_PushEvent(&q);
        }
    });
    return f.get();
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 10;
    bool after_menu = false;
    // A real screen: its pictures, texts and controllers as the player sees them.
    const char* screen = "MenuMeditaciones";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--after-menu") == 0) after_menu = true;
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) seconds = std::atof(argv[++i]);
        if (std::strcmp(argv[i], "--screen") == 0 && i + 1 < argc) screen = argv[++i];
    }

    AppServices app;
    platform::DesktopAppConfig config;
    config.headless = true;
    platform::DesktopApp loop(app.engine, app.resources(), config);
    std::string error;
    if (!loop.init(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    platform::DesktopAudio audio(platform::services(), {VELUNORA_MEDIA_DIR});
    RegistrarPantallas(app.engine);
    app.engine.load_screen(after_menu ? "MainMenu" : screen);

    Sample a, b;
    std::thread driver([&] {
        if (after_menu) {
            std::this_thread::sleep_for(std::chrono::seconds(2));
            app.engine.post([&] { app.engine.load_screen(screen); });
        }
        // Pictures and texts are made in the first frames; then it settles.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        a = sample_on_main(app.engine, false);
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        b = sample_on_main(app.engine, true);
    });
    int status = loop.run(nullptr);
    driver.join();

    double wall = std::chrono::duration<double>(b.at - a.at).count();
    double cpu = (b.cpu_s - a.cpu_s) / wall * 100;
    bool on_screen = app.engine.current_screen() == screen;
    std::printf("idle on %s%s (headless, %.1f s): cpu %.2f %% of one core, %ld frames drawn (target < 2 %%)%s\n",
                screen, after_menu ? " after the main menu, music playing" : "", wall, cpu, b.frames - a.frames - 1,
                cpu < 2 ? "" : "  TARGET MISSED");
    if (!on_screen) {
        std::fprintf(stderr, "the app was not on %s\n", screen);
        status = 1;
    }
    return status;
}
