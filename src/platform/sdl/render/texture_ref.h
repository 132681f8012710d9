#pragma once

#include <cstdint>

struct SDL_Texture;

namespace platform {

// A texture owned by one of the renderer's caches, valid until the cache's
// next end_frame().
struct TextureRef {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    bool opaque = false;  // every pixel fully opaque: may be copied without blending
    // Unique to each texture made, so a new texture that happens to reuse a
    // freed one's address is still told apart from it.
    std::uint64_t id = 0;
    explicit operator bool() const { return texture != nullptr; }
};

inline std::uint64_t next_texture_id() {
    static std::uint64_t last = 0;
    return ++last;
}

}  // namespace platform
