/*
 * Blends premultiplied pixels row by row in integer arithmetic, optionally scaling them by a
 * colour and alpha first. With SSE2 the plain blend handles groups of four pixels and leaves the
 * rest of the row to the one-pixel function; both use the same rounding, so a pixel's result
 * doesn't depend on which path it took. The modulated blend goes pixel by pixel unless the
 * modulation changes nothing.
 */
#include "platform/sdl/render/premultiplied_blend.h"

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

Uint32 blend_premultiplied_pixel(Uint32 src, Uint32 dst) {
    const Uint32 keep = 255 - (src >> 24);
    Uint32 out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        // (t + t / 256) / 256 with t biased by a half is t / 255 rounded.
        Uint32 t = ((dst >> shift) & 255) * keep + 128;
        // With alpha 128, keep is 127: a dst channel of 255 gives 32385 + 128 = 32513, and (32513
        // + 127) >> 8 = 127. A src channel of 64 then makes 191.
        t = (t + (t >> 8)) >> 8;
        Uint32 c = ((src >> shift) & 255) + t;
        out |= (c > 255 ? 255 : c) << shift;
    }
    return out;
}

void blend_premultiplied(const Uint32* src, int src_pitch, Uint32* dst, int dst_pitch, int w, int h) {
    for (int y = 0; y < h; ++y, src += src_pitch, dst += dst_pitch) {
        int x = 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128(), opaque = _mm_set1_epi32(255);
        const __m128i half = _mm_set1_epi16(128);
        for (; x + 4 <= w; x += 4) {
            __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
            __m128i alpha = _mm_srli_epi32(s, 24);
            // Clear and opaque runs, the most of a layer, cost a load or a store.
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, zero)) == 0xffff) continue;
            auto* out = reinterpret_cast<__m128i*>(dst + x);
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, opaque)) == 0xffff) {
                _mm_storeu_si128(out, s);
                continue;
            }
            __m128i d = _mm_loadu_si128(out);
            __m128i keep = _mm_sub_epi32(opaque, alpha);
            // Puts the factor in both 16-bit halves of each pixel; the 32-bit unpacks below double
            // that, so all four channels have it.
            keep = _mm_or_si128(keep, _mm_slli_epi32(keep, 16));
            auto scale = [&](__m128i channels, __m128i k) {
                // The largest value, 255 * 255 + 128 + 254 = 65407, still fits an unsigned 16-bit
                // lane.
                __m128i t = _mm_add_epi16(_mm_mullo_epi16(channels, k), half);
                return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
            };
            __m128i lo = scale(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi32(keep, keep));
            __m128i hi = scale(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi32(keep, keep));
            _mm_storeu_si128(out, _mm_adds_epu8(s, _mm_packus_epi16(lo, hi)));
        }
#endif
        // The last w % 4 pixels, or the whole row without SSE2.
        for (; x < w; ++x) {
            Uint32 s = src[x];
            if (s >> 24 == 0) continue;
            dst[x] = s >> 24 == 255 ? s : blend_premultiplied_pixel(s, dst[x]);
        }
    }
}

Modulation::Modulation(SDL_Color m) : plain_(m.r == 255 && m.g == 255 && m.b == 255 && m.a == 255) {
    const double a = m.a / 255.0;
    // From the low byte up, as in ARGB8888. The 255 leaves alpha scaled by the modulation's alpha
    // alone.
    const Uint8 channel[4] = {m.b, m.g, m.r, 255};
    for (int i = 0; i < 4; ++i) factor_[i] = int(std::lround(channel[i] / 255.0 * a * 65536));
}

Uint32 Modulation::operator()(Uint32 p) const {
    if (plain_) return p;
    Uint32 out = 0;
    // For alpha 128 the factor is 32897, and a channel of 200 becomes (200 * 32897 + 32768) >> 16
    // = 100.
    for (int i = 0; i < 4; ++i) out |= Uint32((int(p >> (8 * i) & 255) * factor_[i] + 32768) >> 16) << (8 * i);
    return out;
}

void blend_premultiplied(const Uint32* src, int src_pitch, Uint32* dst, int dst_pitch, int w, int h,
                         const Modulation& mod) {
    if (mod.plain()) {
        blend_premultiplied(src, src_pitch, dst, dst_pitch, w, h);
        return;
    }
    // Modulated before blending, since the scaled alpha decides how much of dst stays. A pixel
    // that comes out as 0 would leave dst unchanged and is skipped.
    for (int y = 0; y < h; ++y, src += src_pitch, dst += dst_pitch)
        for (int x = 0; x < w; ++x)
            if (const Uint32 p = mod(src[x])) dst[x] = blend_premultiplied_pixel(p, dst[x]);
}

}  // namespace platform
