/*
 * Finds where a picture shows anything, looking only at the alpha byte, so straight and
 * premultiplied pixels give the same answer. visible_parts() goes down the picture band by band
 * and extends the rectangles of the band above where the columns match. separate_pieces() instead
 * hands the whole picture to cut(), which trims it, splits it at a clear gap and calls itself on
 * both halves until no gap is left.
 */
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
        // The last band is shorter when the height is no multiple of `band`.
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
            // With a split of 4 and columns 2, 3 and 9 shown, the run starts at 2, counts 4 to 7
            // as clear and stops with x1 = 4; column 9 starts the next run.
            for (int clear = 0; x < w && clear < split; ++x) {
                if (shown[std::size_t(x)]) {
                    x1 = x + 1;
                    clear = 0;
                } else {
                    ++clear;
                }
            }
            x = x1;
            // Only an exact match of place and width may grow, or the part would no longer be a
            // rectangle. Indices are kept, not pointers, as `parts` may reallocate.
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
        // A fully clear band leaves this empty, so nothing merges across it.
        open.swap(next);
    }
    return parts;
}

namespace {

// Whether anything shows in each row (or column) of `r`.
std::vector<unsigned char> shown_lines(const Uint32* px, int pitch, const SDL_Rect& r, bool rows) {
    // Indexed from the corner of `r`, not of the picture.
    std::vector<unsigned char> shown(static_cast<std::size_t>(rows ? r.h : r.w));
    for (int y = 0; y < r.h; ++y) {
        const Uint32* row = px + std::size_t(r.y + y) * std::size_t(pitch) + std::size_t(r.x);
        for (int x = 0; x < r.w; ++x)
            if (row[x] >> 24) shown[std::size_t(rows ? y : x)] = 1;
    }
    return shown;
}

// Rows are tried first, then columns. A split sends both halves through rows again, since parting
// columns can open clear rows that the other half had hidden. Both halves hold something shown and
// are smaller than `r`, so the recursion ends.
void cut(const Uint32* px, int w, int h, int pitch, SDL_Rect r, std::vector<SDL_Rect>& pieces) {
    // Each box grows by a pixel on every side, so a gap of three still leaves a clear line between
    // neighbours.
    constexpr int kGap = 3;
    for (bool rows : {true, false}) {
        std::vector<unsigned char> shown = shown_lines(px, pitch, r, rows);
        // Trimmed to what shows.
        int a = 0, b = int(shown.size());
        while (a < b && !shown[std::size_t(a)]) ++a;
        while (b > a && !shown[std::size_t(b - 1)]) --b;
        if (a == b) return;
        if (rows) {
            r.y += a;
            r.h = b - a;
        } else {
            r.x += a;
            r.w = b - a;
        }
        // The first clear gap wide enough splits it.
        for (int i = a, clear = 0; i < b; ++i) {
            clear = shown[std::size_t(i)] ? 0 : clear + 1;
            if (clear < kGap) continue;
            int end = i + 1 - clear - a;  // the first part's length
            SDL_Rect first = r, second = r;
            if (rows) {
                first.h = end;
                second.y = r.y + end;
                second.h = r.h - end;
            } else {
                first.w = end;
                second.x = r.x + end;
                second.w = r.w - end;
            }
            cut(px, w, h, pitch, first, pieces);
            cut(px, w, h, pitch, second, pieces);
            return;
        }
    }
    // Held inside the picture, so something shown on its very edge gets no clear pixel there; the
    // upright copies have a clear border for this.
    const int x0 = std::max(0, r.x - 1), y0 = std::max(0, r.y - 1);
    pieces.push_back({x0, y0, std::min(w, r.x + r.w + 1) - x0, std::min(h, r.y + r.h + 1) - y0});
}

}  // namespace

// A fully clear picture gives no pieces.
std::vector<SDL_Rect> separate_pieces(const Uint32* px, int w, int h, int pitch) {
    std::vector<SDL_Rect> pieces;
    if (w > 0 && h > 0) cut(px, w, h, pitch, {0, 0, w, h}, pieces);
    return pieces;
}

}  // namespace platform
