#pragma once

#include <SDL2/SDL.h>

#include <vector>

namespace platform {

// The rectangles of a straight-alpha picture that hold its visible pixels:
// bands of rows, each cut into runs of columns where something shows (a clear
// gap of at least a band's height splits a run), runs of one place and width
// in consecutive bands merged, fully transparent bands left out. Blending
// copies only these, since the software renderer blends a transparent pixel
// at nearly the cost of any other (a ring of sparks is mostly clear inside).
// `px` is w x h, rows `pitch` pixels apart, alpha in the top byte. A `gap`
// other than 0 is the clear width that splits a run instead (a blend that
// skips clear pixels itself goes faster along whole rows).
std::vector<SDL_Rect> visible_parts(const Uint32* px, int w, int h, int pitch, int band = 16, int gap = 0);

// The picture cut into pieces along clear rows and columns at least three
// pixels wide, each piece the box of what shows in it and a clear pixel all
// round: turned one by one, filtered, they give what the whole turned gives,
// as no filter reaches from one piece into the next.
std::vector<SDL_Rect> separate_pieces(const Uint32* px, int w, int h, int pitch);

}  // namespace platform
