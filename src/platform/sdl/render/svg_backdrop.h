#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct SDL_Surface;

namespace platform {

// A background picture that opens with rects filling the whole picture in
// gradients (a sky, a glow), split in two: those rects alone, so smooth
// that a raster an eighth of the size stretched with linear filtering
// looks the same, and everything after them, drawn at full size over it.
// The gradients are most of such a picture's rasterising (every pixel,
// once per rect); the rest covers little.
struct SvgBackdrop {
    std::string backdrop;  // the root, the defs and the leading rects
    std::string rest;      // the same text without those rects
};

// Nothing when the text does not open so (the root is read by the caller:
// `view_w` x `view_h` from `view_x`, `view_y` is its viewBox).
std::optional<SvgBackdrop> split_backdrop(const std::string& text, double view_x, double view_y, double view_w,
                                          double view_h);

// Side of the full-size picture per backdrop texel.
constexpr int kBackdropScale = 8;

// Rows [y0, y1) of a `width`-wide picture: the opaque backdrop `small`
// (ARGB, rasterised kBackdropScale times smaller) stretched with linear
// filtering, with `over` (as the rasteriser gives it: RGBA bytes, colours
// not premultiplied; its row 0 is row y0) laid on it, into ARGB rows of
// `out` (row 0 is row y0, `out_pitch` bytes apart).
void compose_over_backdrop(const SDL_Surface* small, const SDL_Surface* over, int width, int y0, int y1,
                           std::uint8_t* out, int out_pitch);

}  // namespace platform
