#pragma once

#include <SDL2/SDL.h>

#include <vector>

namespace platform {

// Where a picture lands turned: its upright top-left corner at (x, y), a
// texel a pixel, turned `degrees` clockwise about (cx, cy), as
// SDL_RenderCopyEx turns it.
struct Turn {
    float x = 0, y = 0;
    float cx = 0, cy = 0;
    double degrees = 0;
};

// Which 8 x 8 blocks of a picture show anything within a filter's reach
// (a texel right and down): a turn passes the clear ones, most of a ring of
// sparks, without reading their texels.
class ShownBlocks {
public:
    ShownBlocks() = default;
    // `px` is w x h, rows w apart.
    ShownBlocks(const Uint32* px, int w, int h);
    // Whether the texels (u, v) to (u + 1, v + 1) may show anything.
    bool shows(int u, int v) const { return shown_[std::size_t((v >> 3) * cols_ + (u >> 3))] != 0; }
    bool empty() const { return shown_.empty(); }

private:
    int cols_ = 0;
    std::vector<unsigned char> shown_;
};

// Blends one piece of a premultiplied picture (`src` points at its texel
// (0, 0), rows `src_pitch` texels apart, `blocks` made from it) turned as
// `turn` says, filtered,
// over 32-bit pixels of the same channel order (`dst` points at pixel
// (0, 0), rows `dst_pitch` apart), only within `clip`. The piece's outer
// texels must be clear, as separate_pieces() cuts them: nothing beyond it is
// read, and pieces cut so cover disjoint pixels, so a picture is blended by
// blending each of its pieces. `mod` tints and fades it as SDL's colour and
// alpha modulation do. SDL turns a picture in scratch surfaces as large as
// its whole box before blending; this touches each covered pixel once.
void blend_turned(const Uint32* src, int src_pitch, const ShownBlocks& blocks, const SDL_Rect& piece, const Turn& turn,
                  SDL_Color mod, Uint32* dst, int dst_pitch, const SDL_Rect& clip);

}  // namespace platform
