// The least an SDL2 program does to show something, started as the app
// starts SDL (the same subsystems, the same choice of renderer): open a
// window (540 x 960 unless --size WxH), clear it, present one frame, quit.
// The start-up benchmark compares the app's time to its first frame against
// this.
//
// With --loop SECONDS it stands for the least a 60 fps animation costs on
// that renderer instead: every frame one copy of a window-sized picture and
// a present, for that long (the real-window benchmark measures its CPU).
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

namespace {

void mark_first_frame() {
    // The start-up benchmark's mark, as the app writes it.
    if (const char* mark = std::getenv("VELUNORA_MARK_FIRST_FRAME")) {
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC, &t);
        if (std::FILE* f = std::fopen(mark, "w")) {
            std::fprintf(f, "%lld\n", (long long)t.tv_sec * 1000000000LL + t.tv_nsec);
            std::fclose(f);
        }
    }
}

// A window-sized picture copied and presented every 1/60 s until `seconds`
// have passed or the window closes.
void copy_loop(SDL_Renderer* r, int width, int height, double seconds) {
    SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STATIC, width, height);
    if (!t) return;
    {
        // Something other than one colour, so nothing can take a short cut.
        std::size_t n = std::size_t(width) * height;
        Uint32* pixels = static_cast<Uint32*>(std::malloc(n * 4));
        for (std::size_t i = 0; pixels && i < n; ++i) pixels[i] = Uint32(i * 2654435761u);
        if (pixels) SDL_UpdateTexture(t, nullptr, pixels, width * 4);
        std::free(pixels);
    }
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60));
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    auto next = Clock::now();
    for (bool quit = false; !quit && Clock::now() < end;) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) quit = true;
        SDL_RenderCopy(r, t, nullptr, nullptr);
        SDL_RenderPresent(r);
        next += period;
        std::this_thread::sleep_until(next);
    }
    SDL_DestroyTexture(t);
}

}  // namespace

int main(int argc, char** argv) {
    bool headless = false;
    int width = 540, height = 960;
    double loop = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--headless") == 0) headless = true;
        if (std::strcmp(argv[i], "--loop") == 0 && i + 1 < argc) loop = std::atof(argv[++i]);
        if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc && std::sscanf(argv[++i], "%dx%d", &width, &height) != 2) {
            std::fprintf(stderr, "--size WIDTHxHEIGHT\n");
            return 2;
        }
    }
    // The app's own settings, so both start the same way.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (headless) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* w = SDL_CreateWindow("minimal", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                     SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (headless ? SDL_WINDOW_HIDDEN : 0));
    SDL_Renderer* r = nullptr;
    if (w && !headless) r = SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED);
    if (w && !r) r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
    if (!r) {
        std::fprintf(stderr, "window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_SetRenderDrawColor(r, 20, 18, 51, 255);
    SDL_RenderClear(r);
    SDL_RenderPresent(r);
    mark_first_frame();
    if (loop > 0) copy_loop(r, width, height, loop);
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(w);
    SDL_Quit();
    return 0;
}
