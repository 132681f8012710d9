#pragma once

#include <SDL2/SDL.h>

#include <vector>

namespace platform {

// The rectangles of a straight-alpha picture that hold its visible pixels:
// bands of rows, each as wide as what shows in it, consecutive bands of one
// width merged, fully transparent ones left out. Blending copies only these,
// since the software renderer blends a transparent pixel at the cost of any
// other. `px` is w x h, rows `pitch` pixels apart, alpha in the top byte.
std::vector<SDL_Rect> visible_parts(const Uint32* px, int w, int h, int pitch, int band = 16);

}  // namespace platform
