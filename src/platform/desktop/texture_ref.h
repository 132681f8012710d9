#pragma once

struct SDL_Texture;

namespace platform {

// A texture owned by one of the renderer's caches, valid until the cache's
// next end_frame().
struct TextureRef {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    bool opaque = false;  // every pixel fully opaque: may be copied without blending
    explicit operator bool() const { return texture != nullptr; }
};

}  // namespace platform
