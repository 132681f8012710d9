/*
 * Runs blend_premultiplied() over small images of several widths and alpha patterns, then checks
 * each pixel twice: exactly against the single-pixel function, and within one level against a
 * floating-point blend. Columns beyond the width act as guards that must come back unchanged.
 */
#include "platform/sdl/render/premultiplied_blend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A straight colour with its alpha, premultiplied as a layer keeps it.
Uint32 premultiplied(Uint32 rgb, Uint32 alpha) {
    Uint32 out = alpha << 24;
    // Each channel is scaled and rounded: 240 at alpha 128 gives 240 * 128 / 255 = 120.47, so 120.
    // No channel can end above its alpha.
    for (int shift : {0, 8, 16}) out |= Uint32(std::lround((rgb >> shift & 255) * alpha / 255.0)) << shift;
    return out;
}

// The exact blend, channel by channel.
int exact(Uint32 src, Uint32 dst, int shift) {
    double a = (src >> 24) / 255.0;
    // The source already carries its alpha, so only the destination is scaled. With shift 24 the
    // same sum gives the alpha: 235 over 255 is 235 + 20 = 255.
    return int(std::lround((src >> shift & 255) + (dst >> shift & 255) * (1 - a)));
}

struct Row {
    const char* name;
    int width;  // past four, the wide path and its tail both run
    std::vector<Uint32> alphas;  // repeated along the row
};

// Lets a failing case show its name instead of the bytes of the struct.
void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }

class PremultipliedBlend : public ::testing::TestWithParam<Row> {};

TEST_P(PremultipliedBlend, GivesTheExactBlendRoundedAndLeavesClearPixelsAndTheRowsEnds) {
    const Row& r = GetParam();
    // The pitch counts pixels, and the three spare ones in each row show any write past the width.
    const int pitch = r.width + 3, rows = 3;
    std::vector<Uint32> src(std::size_t(pitch) * rows), dst(src.size()), before;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < pitch; ++x) {
            std::size_t i = std::size_t(y * pitch + x);
            // Adding y shifts the pattern by one on each row, so an alpha does not stay in the
            // same column.
            Uint32 alpha = r.alphas[std::size_t(x + y) % r.alphas.size()];
            src[i] = premultiplied(0xf0c030u + Uint32(x * 13 + y * 7), alpha);
            dst[i] = 0xff000000u | Uint32((x * 37 + y * 11) % 256) << 16 | Uint32((x * 5) % 256) << 8 | 0x7fu;
        }
    before = dst;
    platform::blend_premultiplied(src.data(), pitch, dst.data(), pitch, r.width, rows);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < pitch; ++x) {
            std::size_t i = std::size_t(y * pitch + x);
            SCOPED_TRACE("pixel " + std::to_string(x) + ", " + std::to_string(y));
            if (x >= r.width) {
                EXPECT_EQ(dst[i], before[i]) << "past the row's end";
                continue;
            }
            EXPECT_EQ(dst[i], platform::blend_premultiplied_pixel(src[i], before[i]));
            if (src[i] >> 24 == 0) {
                // Exact, because the tolerance below would let a clear pixel drift by one level.
                EXPECT_EQ(dst[i], before[i]);
            }
            for (int shift : {0, 8, 16, 24}) EXPECT_NEAR(int(dst[i] >> shift & 255), exact(src[i], before[i], shift), 1);
        }
}

// Width 8 is two whole groups of four, while 9, 11 and 13 leave a tail. In the last case row 0
// starts with four clear pixels and row 1 with three clear and one translucent, so a group is seen
// both uniform and mixed.
INSTANTIATE_TEST_SUITE_P(
    Rows, PremultipliedBlend,
    ::testing::Values(Row{"one_pixel", 1, {235}}, Row{"clear", 9, {0}}, Row{"opaque", 8, {255}},
                      Row{"card", 11, {235}}, Row{"mixed", 13, {0, 235, 255, 1, 128, 254}},
                      Row{"clear_then_translucent", 7, {0, 0, 0, 0, 90, 90, 90, 90}}),
    [](const ::testing::TestParamInfo<Row>& i) { return std::string(i.param.name); });

}  // namespace
