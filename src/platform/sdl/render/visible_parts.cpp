#include "platform/sdl/render/visible_parts.h"

#include <algorithm>

namespace platform {

std::vector<SDL_Rect> visible_parts(const Uint32* px, int w, int h, int pitch, int band) {
    std::vector<SDL_Rect> parts;
    for (int y0 = 0; y0 < h; y0 += band) {
        const int y1 = std::min(h, y0 + band);
        int x0 = w, x1 = 0;
        for (int y = y0; y < y1; ++y) {
            const Uint32* row = px + std::size_t(y) * std::size_t(pitch);
            int a = 0;
            while (a < x0 && (row[a] >> 24) == 0) ++a;
            x0 = std::min(x0, a);
            int b = w;
            while (b > x1 && (row[b - 1] >> 24) == 0) --b;
            x1 = std::max(x1, b);
        }
        if (x1 <= x0) continue;
        SDL_Rect r{x0, y0, x1 - x0, y1 - y0};
        if (!parts.empty()) {
            SDL_Rect& last = parts.back();
            if (last.x == r.x && last.w == r.w && last.y + last.h == r.y) {
                last.h += r.h;
                continue;
            }
        }
        parts.push_back(r);
    }
    return parts;
}

}  // namespace platform
