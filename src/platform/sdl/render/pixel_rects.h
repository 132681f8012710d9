/*
 * Small helpers over SDL_Rect that agree on how an empty rectangle behaves.
 */
#pragma once

#include <SDL2/SDL_rect.h>

namespace platform {

// SDL rectangles in pixels, where an empty one means "nothing".
inline bool empty(const SDL_Rect& r) { return r.w <= 0 || r.h <= 0; }
// Widened before multiplying, as 65536 x 65536 would overflow an int.
inline long long area(const SDL_Rect& r) { return empty(r) ? 0 : (long long)r.w * r.h; }

inline SDL_Rect intersection(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect out{};
    if (!SDL_IntersectRect(&a, &b, &out)) return {};
    return out;
}

// An empty rectangle adds nothing, so a box around many can be built up starting from SDL_Rect{}.
inline SDL_Rect bounding(const SDL_Rect& a, const SDL_Rect& b) {
    if (empty(a)) return b;
    if (empty(b)) return a;
    SDL_Rect out{};
    SDL_UnionRect(&a, &b, &out);
    return out;
}

inline bool contains(const SDL_Rect& outer, const SDL_Rect& inner) {
    return !empty(outer) && inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

}  // namespace platform
