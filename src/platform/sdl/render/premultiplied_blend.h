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

}  // namespace platform
