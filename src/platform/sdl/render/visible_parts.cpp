#include "platform/sdl/render/visible_parts.h"

#include <algorithm>
#include <cstddef>

namespace platform {

std::vector<SDL_Rect> visible_parts(const Uint32* px, int w, int h, int pitch, int band, int gap) {
    std::vector<SDL_Rect> parts;
    if (w <= 0 || h <= 0 || band <= 0) return parts;
    const int split = gap > 0 ? gap : band;
    // Whether anything shows in each column of the band.
    std::vector<unsigned char> shown(static_cast<std::size_t>(w));
    // The parts that end where this band starts, which it may extend.
    std::vector<std::size_t> open, next;
    for (int y0 = 0; y0 < h; y0 += band) {
        const int y1 = std::min(h, y0 + band);
        std::fill(shown.begin(), shown.end(), 0);
        for (int y = y0; y < y1; ++y) {
            const Uint32* row = px + std::size_t(y) * std::size_t(pitch);
            for (int x = 0; x < w; ++x) shown[std::size_t(x)] |= (row[x] >> 24) != 0;
        }
        next.clear();
        for (int x = 0; x < w;) {
            while (x < w && !shown[std::size_t(x)]) ++x;
            if (x == w) break;
            const int x0 = x;
            // On to the last shown column before a clear gap of a band or more.
            int x1 = x0 + 1;
            for (int clear = 0; x < w && clear < split; ++x) {
                if (shown[std::size_t(x)]) {
                    x1 = x + 1;
                    clear = 0;
                } else {
                    ++clear;
                }
            }
            x = x1;
            auto same = std::find_if(open.begin(), open.end(),
                                     [&](std::size_t i) { return parts[i].x == x0 && parts[i].w == x1 - x0; });
            if (same != open.end()) {
                parts[*same].h += y1 - y0;
                next.push_back(*same);
            } else {
                parts.push_back({x0, y0, x1 - x0, y1 - y0});
                next.push_back(parts.size() - 1);
            }
        }
        open.swap(next);
    }
    return parts;
}

}  // namespace platform
