/*
 * Compares platform::blend_turned with a slow reference in doubles, pixel by pixel, then checks
 * that blending a picture in pieces gives exactly what blending it whole gives. picture() and
 * background() build fixed source and target pixels, and exact() works out what one target pixel
 * should become. Each TurnCase blends onto a copy of the background, so the original still serves
 * as the pixel under the blend and as the value expected wherever the picture must not draw.
 */
#include "platform/sdl/render/turned_blend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/sdl/render/visible_parts.h"

namespace {

using platform::Turn;

constexpr int kW = 26, kH = 21;         // the picture, a clear texel all round
constexpr int kSide = 48;               // the target
const SDL_Color kPlain{255, 255, 255, 255};

// Three blobs apart from each other by clear gaps, premultiplied, with hard
// and soft edges, over a clear border.
std::vector<Uint32> picture() {
    std::vector<Uint32> px(std::size_t(kW) * kH, 0);
    auto put = [&](int x, int y, Uint32 rgb, Uint32 a) {
        Uint32 p = a << 24;
        // Each channel is premultiplied and rounded to nearest: 255 at alpha 90 gives (22950 +
        // 127) / 255 = 90, so a channel never ends up above its alpha.
        for (int shift : {0, 8, 16}) p |= ((rgb >> shift & 255) * a + 127) / 255 << shift;
        px[std::size_t(y * kW + x)] = p;
    };
    for (int y = 2; y < 8; ++y)
        for (int x = 2; x < 8; ++x) put(x, y, 0xf3c969, 255);
    // Starting where 8 x 8 blocks do, after clear ones.
    for (int y = 8; y < 18; ++y)
        for (int x = 16; x < 24; ++x) put(x, y, 0x80a0ff + Uint32(x * 3), Uint32(40 + 20 * (y - 8)));
    for (int y = 13; y < 19; ++y)
        for (int x = 2; x < 8; ++x) put(x, y, 0xffffff, (x + y) % 2 ? 230 : 90);
    return px;
}

// Opaque, with red changing along both axes, green along x and blue along y, so a pixel drawn one
// place off shows: (1, 1) holds red 48, green 5 and blue 5.
std::vector<Uint32> background() {
    std::vector<Uint32> px(std::size_t(kSide) * kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            px[std::size_t(y * kSide + x)] = 0xff000000u | Uint32((x * 37 + y * 11) % 256) << 16 |
                                             Uint32((x * 5) % 256) << 8 | Uint32(y * 5 % 256);
    return px;
}

// The filter and blend in doubles: the premultiplied texels weighed at the
// pixel centre's place in the picture, modulated, then laid over the pixel.
// Sets `touched` when any of the texels weighed shows.
Uint32 exact(const std::vector<Uint32>& src, const Turn& t, SDL_Color mod, int x, int y, Uint32 under,
             bool& touched) {
    const double rad = t.degrees * 3.14159265358979323846 / 180.0;
    const double dx = x + 0.5 - t.cx, dy = y + 0.5 - t.cy;
    // Turns the pixel's centre back about (cx, cy) into texel coordinates, where a whole number is
    // a texel's centre. In the upright case the corner is at (11, 13.5), so pixel (13, 16) gives s
    // = 2 and u = 2.5: column 2, halfway between rows 2 and 3.
    const double s = std::cos(rad) * dx + std::sin(rad) * dy + t.cx - t.x - 0.5;
    const double u = -std::sin(rad) * dx + std::cos(rad) * dy + t.cy - t.y - 0.5;
    // floor, not a plain cast, which would take -0.5 to 0 and lose the half-covered edge before
    // the first texel.
    const int i = int(std::floor(s)), j = int(std::floor(u));
    const double fs = s - i, fu = u - j;
    double c[4] = {};
    touched = false;
    for (int dj = 0; dj < 2; ++dj)
        for (int di = 0; di < 2; ++di) {
            const int ti = i + di, tj = j + dj;
            // Neighbours outside the picture count as clear: their share is left out and the rest
            // is not scaled up, so an edge fades.
            if (ti < 0 || tj < 0 || ti >= kW || tj >= kH) continue;
            const Uint32 p = src[std::size_t(tj * kW + ti)];
            // Set whatever the weight, even 0, so a pixel that only just meets a visible texel is
            // compared with tolerance rather than as untouched.
            touched = touched || p != 0;
            const double w = (di ? fs : 1 - fs) * (dj ? fu : 1 - fu);
            for (int k = 0; k < 4; ++k) c[k] += w * (p >> (8 * k) & 255);
        }
    const double a = mod.a / 255.0;
    // In byte order from the lowest: blue, green, red, alpha. The texels are premultiplied, so
    // fading by mod.a has to scale the colours too.
    const double scale[4] = {mod.b / 255.0 * a, mod.g / 255.0 * a, mod.r / 255.0 * a, a};
    // What the source's alpha leaves of the pixel under it: an opaque texel at mod alpha 150 keeps
    // 1 - 150 / 255, about 0.41.
    const double keep = 1 - c[3] * scale[3] / 255.0;
    Uint32 out = 0;
    for (int k = 0; k < 4; ++k)
        out |= Uint32(std::clamp(std::lround(c[k] * scale[k] + (under >> (8 * k) & 255) * keep), 0L, 255L)) << (8 * k);
    return out;
}

struct TurnCase {
    const char* name;
    double degrees;
    float cx, cy;  // the turn's centre; the picture's corner sits 13 x 10.5 before it
    SDL_Color mod;
    SDL_Rect clip;
};

void PrintTo(const TurnCase& c, std::ostream* os) { *os << c.name; }

class TurnedBlend : public ::testing::TestWithParam<TurnCase> {};

TEST_P(TurnedBlend, BlendsThePictureFilteredWhereItLandsAndNothingElse) {
    const TurnCase& c = GetParam();
    const std::vector<Uint32> src = picture();
    const Turn turn{c.cx - kW / 2.0f, c.cy - kH / 2.0f, c.cx, c.cy, c.degrees};
    const std::vector<Uint32> before = background();
    std::vector<Uint32> dst = before;
    platform::blend_turned(src.data(), kW, platform::ShownBlocks(src.data(), kW, kH), {0, 0, kW, kH}, turn, c.mod,
                           dst.data(), kSide, c.clip);
    int shown = 0;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            SCOPED_TRACE("pixel " + std::to_string(x) + ", " + std::to_string(y));
            const std::size_t i = std::size_t(y * kSide + x);
            bool touched = false;
            const Uint32 want = exact(src, turn, c.mod, x, y, before[i], touched);
            const bool inside = x >= c.clip.x && y >= c.clip.y && x < c.clip.x + c.clip.w && y < c.clip.y + c.clip.h;
            // Compared exactly: even one level of rounding on an untouched or clipped pixel fails.
            if (!inside || !touched) {
                ASSERT_EQ(dst[i], before[i]) << (inside ? "nothing of the picture lands here" : "outside the clip");
                continue;
            }
            shown += dst[i] != before[i];
            // Seven-bit weights: a hard edge may come out a few levels off.
            for (int k = 0; k < 4; ++k) ASSERT_NEAR(int(dst[i] >> (8 * k) & 255), int(want >> (8 * k) & 255), 3);
        }
    EXPECT_GT(shown, 40);
}

INSTANTIATE_TEST_SUITE_P(
    Turns, TurnedBlend,
    ::testing::Values(TurnCase{"upright", 0, 24, 24, kPlain, {0, 0, kSide, kSide}},
                      TurnCase{"quarter_turn", 90, 24, 24.5f, kPlain, {0, 0, kSide, kSide}},
                      TurnCase{"slanted", 33.7, 23.5f, 24, kPlain, {0, 0, kSide, kSide}},
                      TurnCase{"back_and_over", -147.25, 24.5f, 23.5f, kPlain, {0, 0, kSide, kSide}},
                      TurnCase{"almost_round", 359.9, 24, 24, kPlain, {0, 0, kSide, kSide}},
                      TurnCase{"clipped", 21, 24, 24, kPlain, {17, 12, 15, 19}},
                      TurnCase{"half_off_the_target", 64, 3, 44, kPlain, {0, 0, kSide, kSide}},
                      TurnCase{"tinted_and_faded", 12.5, 24, 24, {200, 120, 40, 150}, {0, 0, kSide, kSide}}),
    [](const ::testing::TestParamInfo<TurnCase>& i) { return std::string(i.param.name); });

TEST(TurnedBlendPieces, APictureBlendedPieceByPieceLooksBlendedWhole) {
    // The renderer turns a picture still turning piece by piece, and one that
    // stopped from a kept copy: the two must not differ by a level.
    const std::vector<Uint32> src = picture();
    const std::vector<SDL_Rect> pieces = platform::separate_pieces(src.data(), kW, kH, kW);
    const platform::ShownBlocks blocks(src.data(), kW, kH);
    ASSERT_GE(pieces.size(), 3u);
    for (double degrees : {0.0, 17.0, 45.0, 128.6, -93.2}) {
        SCOPED_TRACE(degrees);
        const Turn turn{11, 13.5f, 24, 24, degrees};
        std::vector<Uint32> whole = background(), apart = whole;
        platform::blend_turned(src.data(), kW, blocks, {0, 0, kW, kH}, turn, kPlain, whole.data(), kSide,
                               {0, 0, kSide, kSide});
        // Only the rectangle changes from piece to piece. A pixel that weighed texels of two
        // pieces would be blended twice; the clear gaps in picture(), several texels wide, keep
        // them from sharing one.
        for (const SDL_Rect& p : pieces)
            platform::blend_turned(src.data(), kW, blocks, p, turn, kPlain, apart.data(), kSide, {0, 0, kSide, kSide});
        EXPECT_EQ(whole, apart);
    }
}

}  // namespace
