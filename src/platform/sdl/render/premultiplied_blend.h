#pragma once

#include <SDL2/SDL.h>

namespace platform {

// Blends a premultiplied picture over 32-bit pixels with the same channel
// order (alpha or padding in the top byte): each channel becomes
// src + dst * (255 - alpha) / 255, rounded. `w` x `h` pixels; pitches are in
// pixels. Four pixels at a time where the processor allows, since SDL's
// software blend takes several times a plain copy per pixel.
void blend_premultiplied(const Uint32* src, int src_pitch, Uint32* dst, int dst_pitch, int w, int h);

// One pixel of the same, exactly as the blend above gives it.
Uint32 blend_premultiplied_pixel(Uint32 src, Uint32 dst);

// SDL's colour and alpha modulation on premultiplied pixels: colours by
// colour and alpha, alpha by alpha.
class Modulation {
public:
    explicit Modulation(SDL_Color mod);
    bool plain() const { return plain_; }
    Uint32 operator()(Uint32 premultiplied) const;

private:
    int factor_[4];  // per channel, in 1/65536
    bool plain_;
};

// The blend above of a picture modulated first.
void blend_premultiplied(const Uint32* src, int src_pitch, Uint32* dst, int dst_pitch, int w, int h,
                         const Modulation& mod);

}  // namespace platform
