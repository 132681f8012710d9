// The least an SDL2 program does to show something: open a window (540 x 960
// unless --size WxH), clear it, present one frame, quit. The start-up benchmark compares the app's
// time to its first frame against this.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

int main(int argc, char** argv) {
    bool headless = false;
    int width = 540, height = 960;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--headless") == 0) headless = true;
        if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc && std::sscanf(argv[++i], "%dx%d", &width, &height) != 2) {
            std::fprintf(stderr, "--size WIDTHxHEIGHT\n");
            return 2;
        }
    }
    if (headless) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    }
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* w = SDL_CreateWindow("minimal", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                                     headless ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    if (!r) {
        std::fprintf(stderr, "window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_SetRenderDrawColor(r, 20, 18, 51, 255);
    SDL_RenderClear(r);
    SDL_RenderPresent(r);
    // The start-up benchmark's mark, as the app writes it.
    if (const char* mark = std::getenv("VELUNORA_MARK_FIRST_FRAME")) {
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC, &t);
        if (std::FILE* f = std::fopen(mark, "w")) {
            std::fprintf(f, "%lld\n", (long long)t.tv_sec * 1000000000LL + t.tv_nsec);
            std::fclose(f);
        }
    }
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(w);
    SDL_Quit();
    return 0;
}
