#pragma once

#include <SDL2/SDL.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// The still bottom of a moving scene as one opaque picture, for the software
// renderer: the draw operations under the first one that changes (a screen's
// background, the glow behind a turning sphere), painted once into a texture
// in the target's own format. A frame's areas then start from a plain copy
// of it, the cheapest copy there is, instead of blending each of those
// operations again.
class StillBackdrop {
public:
    explicit StillBackdrop(SDL_Renderer* sdl) : sdl_(sdl) {}
    ~StillBackdrop() { clear(); }
    StillBackdrop(const StillBackdrop&) = delete;
    StillBackdrop& operator=(const StillBackdrop&) = delete;

    // Whether it shows the first `count` operations, whose hash is `hash`,
    // on a w x h target.
    bool holds(std::size_t count, std::uint64_t hash, int w, int h) const {
        return shown() && count_ > 0 && count == count_ && hash == hash_ && w == w_ && h == h_;
    }
    // How many operations it shows; 0 when it shows none.
    std::size_t count() const { return shown() ? count_ : 0; }
    // Null when it was read back: the pixels are the only copy then.
    SDL_Texture* texture() const { return texture_; }

    // Makes it the render target, w x h in `format` (the texture is kept when
    // the size and format are the same), to paint it anew; false when it
    // cannot be made.
    bool begin(int w, int h, Uint32 format);
    // It now shows the first `count` operations, of hash `hash`; leaves the
    // render target unset. With `in_memory` its pixels are read back
    // instead, for a renderer that copies them onto the target's pixels
    // itself, and the texture is freed (a second copy of a whole screen).
    void finish(std::size_t count, std::uint64_t hash, bool in_memory = false);
    // Its pixels, w x h in the texture's format, when read back; else empty.
    const std::vector<Uint32>& pixels() const { return pixels_; }
    void clear();
    // How many times it was painted.
    int paints() const { return paints_; }
    // The bytes of pixels it keeps, texture and memory.
    std::size_t bytes() const;

private:
    bool shown() const { return texture_ || !pixels_.empty(); }

    SDL_Renderer* sdl_;
    SDL_Texture* texture_ = nullptr;
    int w_ = 0, h_ = 0;
    Uint32 format_ = 0;
    std::size_t count_ = 0;
    std::uint64_t hash_ = 0;
    int paints_ = 0;
    std::vector<Uint32> pixels_;
};

}  // namespace platform
