#include "platform/sdl/render/sdl_image_decoder.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <climits>
#include <cstring>

namespace platform {

namespace {

// SDL keeps its error text in per-thread storage that it frees only for
// threads it made; a worker thread that decoded frees it on its way out.
struct ThreadStorageCleanup {
    ~ThreadStorageCleanup() { SDL_TLSCleanup(); }
};

}  // namespace

std::shared_ptr<const PixelImage> SdlImageDecoder::decode(std::span<const std::uint8_t> bytes) {
    thread_local ThreadStorageCleanup cleanup;
    if (bytes.empty() || bytes.size() > std::size_t(INT_MAX)) return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    if (!rw) return nullptr;
    SDL_Surface* loaded = IMG_Load_RW(rw, 1);
    if (!loaded) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return nullptr;

    auto image = std::make_shared<PixelImage>();
    image->width = rgba->w;
    image->height = rgba->h;
    image->rgba.resize(std::size_t(rgba->w) * std::size_t(rgba->h) * 4);
    const std::size_t row = std::size_t(rgba->w) * 4;
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(image->rgba.data() + std::size_t(y) * row,
                    static_cast<const std::uint8_t*>(rgba->pixels) + std::size_t(y) * std::size_t(rgba->pitch), row);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return image;
}

}  // namespace platform
