#pragma once

// What the frame-cost benchmarks share: a hidden window on SDL's software
// renderer, the reference they are measured against (the least an SDL2
// program does for a full screen: clear, copy one full-screen texture,
// present) and medians.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

inline double ms_since(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// SDL with the offscreen video driver and no sound device.
inline bool start_sdl() {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER | SDL_INIT_AUDIO) != 0 || TTF_Init() != 0) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return false;
    }
    IMG_Init(IMG_INIT_PNG);
    return true;
}

inline void stop_sdl() {
    TTF_Quit();
    IMG_Quit();
    SDL_Quit();
}

// A hidden w x h window, its software renderer and the reference's
// full-screen picture (some variation, in the window's own format).
class Window {
public:
    Window(int w, int h) : w_(w), h_(h) {
        window_ = SDL_CreateWindow("bench", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, w, h, SDL_WINDOW_HIDDEN);
        sdl_ = window_ ? SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE) : nullptr;
        if (!sdl_) return;
        Uint32 format = SDL_GetWindowPixelFormat(window_);
        picture_ = SDL_CreateTexture(sdl_, format, SDL_TEXTUREACCESS_STATIC, w, h);
        if (!picture_) return;
        SDL_PixelFormat* f = SDL_AllocFormat(format);
        std::vector<Uint32> px(std::size_t(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                px[std::size_t(y) * w + x] = SDL_MapRGB(f, Uint8(20 + y * 60 / h), 18, Uint8(51 + x * 60 / w));
        SDL_FreeFormat(f);
        SDL_UpdateTexture(picture_, nullptr, px.data(), w * 4);
    }
    ~Window() {
        if (picture_) SDL_DestroyTexture(picture_);
        if (sdl_) SDL_DestroyRenderer(sdl_);
        if (window_) SDL_DestroyWindow(window_);
    }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    bool ok() const { return picture_ != nullptr; }
    SDL_Renderer* sdl() const { return sdl_; }
    int w() const { return w_; }
    int h() const { return h_; }

    // One frame of the reference; its time in ms.
    double reference_frame() {
        auto t = Clock::now();
        SDL_SetRenderDrawColor(sdl_, 20, 18, 51, 255);
        SDL_RenderClear(sdl_);
        SDL_RenderCopy(sdl_, picture_, nullptr, nullptr);
        SDL_RenderPresent(sdl_);
        return ms_since(t);
    }

private:
    int w_, h_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    SDL_Texture* picture_ = nullptr;
};

// "1080x2340" into w and h.
inline bool parse_size(const char* s, int& w, int& h) { return std::sscanf(s, "%dx%d", &w, &h) == 2 && w > 0 && h > 0; }

}  // namespace bench
