/*
 * Fits a phone-shaped rectangle into a window: 1000x1600 is too wide and gives 900x1600 at x 50,
 * 360x1000 too narrow and gives 360x840 at y 80.
 */
#include "platform/sdl/app/phone_shape.h"

#include <cmath>

namespace platform {

PixelRect phone_viewport(int w, int h) {
    if (w <= 0 || h <= 0) return {0, 0, w, h};
    constexpr double kWidest = 9.0 / 16.0, kNarrowest = 9.0 / 21.0;
    double aspect = double(w) / double(h);
    if (aspect > kWidest) {
        int vw = int(std::lround(h * kWidest));
        return {(w - vw) / 2, 0, vw, h};
    }
    if (aspect < kNarrowest) {
        int vh = int(std::lround(w / kNarrowest));
        return {0, (h - vh) / 2, w, vh};
    }
    return {0, 0, w, h};
}

}  // namespace platform
