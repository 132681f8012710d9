#include "platform/sdl/render/turned_blend.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/sdl/render/premultiplied_blend.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {
namespace {

// Positions in texels are 16.16 fixed point; the filter's weights take the
// top seven bits of the fraction, so every sum fits 16 bits per channel.
constexpr int kOne = 1 << 16;
constexpr int kWeight = 128;

// Two texels either way of a position, and how far it lies towards the second.
struct Tap {
    int at;
    int weight;  // 0..kWeight
};

// Held inside the piece: at its edges the weight already falls on its clear
// outer texels, so only rounding can reach past them.
Tap tap(int fixed, int first, int last) {
    int at = fixed >> 16;
    int weight = (fixed >> 9) & (kWeight - 1);
    if (at < first) return {first, 0};
    if (at > last) return {last, kWeight};
    return {at, weight};
}

// The filtered texel: down each column first, then across, rounded.
Uint32 sample(Uint32 p00, Uint32 p01, Uint32 p10, Uint32 p11, int wu, int wv) {
    Uint32 out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        int left = int(p00 >> shift & 255) * (kWeight - wv) + int(p10 >> shift & 255) * wv;
        int right = int(p01 >> shift & 255) * (kWeight - wv) + int(p11 >> shift & 255) * wv;
        out |= Uint32((left * (kWeight - wu) + right * wu + 8192) >> 14) << shift;
    }
    return out;
}

#if defined(__SSE2__)
// The same filter and blend as sample() and blend_premultiplied_pixel(), a
// pixel's four channels side by side.
Uint32 sample_and_blend(Uint32 p00, Uint32 p01, Uint32 p10, Uint32 p11, int wu, int wv, Uint32 d) {
    const __m128i zero = _mm_setzero_si128();
    __m128i top = _mm_unpacklo_epi8(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(p00)), _mm_cvtsi32_si128(int(p01))), zero);
    __m128i bottom =
        _mm_unpacklo_epi8(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(p10)), _mm_cvtsi32_si128(int(p11))), zero);
    __m128i down = _mm_add_epi16(_mm_mullo_epi16(top, _mm_set1_epi16(short(kWeight - wv))),
                                 _mm_mullo_epi16(bottom, _mm_set1_epi16(short(wv))));
    __m128i across = _mm_madd_epi16(down, _mm_set1_epi32((wu << 16) | (kWeight - wu)));
    across = _mm_srai_epi32(_mm_add_epi32(across, _mm_set1_epi32(8192)), 14);
    __m128i s = _mm_packs_epi32(across, zero);  // four 16-bit channels
    __m128i keep = _mm_sub_epi16(_mm_set1_epi16(255), _mm_shufflelo_epi16(s, 0xff));
    __m128i t = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(d)), zero), keep),
                              _mm_set1_epi16(128));
    t = _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
    return Uint32(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_add_epi16(s, t), zero)));
}
#endif

// Narrows (a, b) to where lo < k * x + c < hi.
void narrow(double k, double c, double lo, double hi, double& a, double& b) {
    if (std::fabs(k) < 1e-12) {
        if (c <= lo || c >= hi) b = a;
        return;
    }
    double r1 = (lo - c) / k, r2 = (hi - c) / k;
    a = std::max(a, std::min(r1, r2));
    b = std::min(b, std::max(r1, r2));
}

}  // namespace

ShownBlocks::ShownBlocks(const Uint32* px, int w, int h) : cols_((w + 7) / 8) {
    const int rows = (h + 7) / 8;
    shown_.assign(std::size_t(cols_) * std::size_t(rows), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (px[std::size_t(y) * std::size_t(w) + std::size_t(x)] == 0) continue;
            // A texel is read for the blocks it lies in and those just
            // before it, whose last taps reach one texel on.
            for (int by = (y - 1) >> 3; by <= y >> 3; ++by)
                for (int bx = (x - 1) >> 3; bx <= x >> 3; ++bx)
                    if (bx >= 0 && by >= 0) shown_[std::size_t(by * cols_ + bx)] = 1;
        }
}

void blend_turned(const Uint32* src, int src_pitch, const ShownBlocks& blocks, const SDL_Rect& piece, const Turn& turn,
                  SDL_Color mod, Uint32* dst, int dst_pitch, const SDL_Rect& clip) {
    if (piece.w < 3 || piece.h < 3 || clip.w <= 0 || clip.h <= 0 || mod.a == 0 || blocks.empty()) return;
    const double rad = turn.degrees * 3.14159265358979323846 / 180.0;
    const double cs = std::cos(rad), sn = std::sin(rad);
    // Pixels are counted from the whole pixel at the turn's centre, and the
    // texels from the picture's corner, so the same picture turned the same
    // way samples the same texels wherever it lands on whole pixels (a kept
    // turned copy looks as the picture turned onto the screen).
    const int bx = int(std::floor(turn.cx)), by = int(std::floor(turn.cy));
    const double fx = turn.cx - bx, fy = turn.cy - by;
    const double sx = double(turn.cx) - turn.x, sy = double(turn.cy) - turn.y;  // the centre in texels
    // A pixel's centre (dx, dy) from the turn's centre comes from the texel
    // position s = cs * dx + sn * dy + sx, t = -sn * dx + cs * dy + sy, and
    // shows something only while both lie within half a texel of the
    // piece's inner texels.
    const double s_lo = piece.x + 0.5, s_hi = piece.x + piece.w - 0.5;
    const double t_lo = piece.y + 0.5, t_hi = piece.y + piece.h - 0.5;
    // The rows the turned piece reaches.
    double y_min = 1e30, y_max = -1e30;
    for (double s : {s_lo, s_hi})
        for (double t : {t_lo, t_hi}) {
            double y = sn * (s - sx) + cs * (t - sy);
            y_min = std::min(y_min, y);
            y_max = std::max(y_max, y);
        }
    const int row0 = std::max(clip.y, by + int(std::floor(y_min + fy)) - 1);
    const int row1 = std::min(clip.y + clip.h, by + int(std::ceil(y_max + fy)) + 1);
    const Modulation m(mod);
    const int first_u = piece.x, last_u = piece.x + piece.w - 2;
    const int first_v = piece.y, last_v = piece.y + piece.h - 2;
    const int du = int(std::lround(cs * kOne)), dv = int(std::lround(-sn * kOne));
    for (int y = row0; y < row1; ++y) {
        const double dy = (y - by) + 0.5 - fy;
        // Along the row, from the centre's column k = x - bx.
        const double s0 = cs * (0.5 - fx) + sn * dy + sx;
        const double t0 = -sn * (0.5 - fx) + cs * dy + sy;
        double a = clip.x - bx - 1, b = clip.x + clip.w - bx;
        narrow(cs, s0, s_lo, s_hi, a, b);
        narrow(-sn, t0, t_lo, t_hi, a, b);
        const int k0 = std::max(clip.x - bx, int(std::floor(a)) + 1);
        const int k1 = std::min(clip.x + clip.w - 1 - bx, int(std::ceil(b)) - 1);
        if (k1 < k0) continue;
        // The filter's taps sit half a texel before the centre's position.
        // Stepped from the centre's column, so where a row starts does not
        // change what a pixel samples.
        int u = int(std::lround((s0 - 0.5) * kOne)) + k0 * du;
        int v = int(std::lround((t0 - 0.5) * kOne)) + k0 * dv;
        Uint32* out = dst + std::ptrdiff_t(y) * dst_pitch + bx;
        for (int k = k0; k <= k1; ++k, u += du, v += dv) {
            const Tap tu = tap(u, first_u, last_u), tv = tap(v, first_v, last_v);
            if (!blocks.shows(tu.at, tv.at)) continue;
            const Uint32* r0 = src + std::ptrdiff_t(tv.at) * src_pitch + tu.at;
            const Uint32* r1 = r0 + src_pitch;
            const Uint32 p00 = r0[0], p01 = r0[1], p10 = r1[0], p11 = r1[1];
            if ((p00 | p01 | p10 | p11) == 0) continue;
#if defined(__SSE2__)
            if (m.plain()) {
                out[k] = sample_and_blend(p00, p01, p10, p11, tu.weight, tv.weight, out[k]);
                continue;
            }
#endif
            if (const Uint32 p = m(sample(p00, p01, p10, p11, tu.weight, tv.weight)))
                out[k] = blend_premultiplied_pixel(p, out[k]);
        }
    }
}

}  // namespace platform
