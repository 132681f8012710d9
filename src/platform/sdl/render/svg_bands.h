#pragma once

#include <string>

struct SDL_Surface;

namespace platform {

// Rasterises an SVG file `width` pixels wide, as IMG_LoadSizedSVG_RW does.
// A large picture (a full-screen background is most of a cold start's first
// frame) is cut into horizontal bands rasterised side by side on several
// threads, each from the same text with its root's viewBox narrowed to the
// band; the bands meet on whole pixel rows. A picture whose root it cannot
// read plainly (units, a viewBox of another aspect) is rasterised whole.
// One too small for bands that opens with a shape in a gradient (the glow
// behind the logo) has that shape rasterised on a thread of its own and the
// rest laid over it.
// A `height` above 0 stretches the picture to width x height whatever its
// own aspect (see stretched_svg()), cut into bands the same way.
// nullptr when it cannot be read; the caller frees the surface.
SDL_Surface* rasterise_svg_in_bands(const std::string& path, int width, int height = 0);

}  // namespace platform
