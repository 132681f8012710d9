#include "platform/sdl/render/visible_parts.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using Box = std::array<int, 4>;

struct Picture {
    const char* name;
    int w, h, band;
    std::vector<Box> shown;     // rectangles of visible pixels painted in
    std::vector<Box> expected;  // the parts
    int gap = 0;                // the clear width that splits a run; 0: a band's height
};

class VisibleParts : public ::testing::TestWithParam<Picture> {};

TEST_P(VisibleParts, CoverEveryVisiblePixelAndSkipClearBandsAndGaps) {
    const Picture& p = GetParam();
    const int pitch = p.w + 3;  // rows wider than the picture
    std::vector<Uint32> px(std::size_t(pitch) * std::size_t(p.h), 0x00ffffffu);
    for (const Box& b : p.shown)
        for (int y = b[1]; y < b[1] + b[3]; ++y)
            for (int x = b[0]; x < b[0] + b[2]; ++x) px[std::size_t(y * pitch + x)] = 0x20102030u;
    px[std::size_t(pitch - 1)] = 0xff000000u;  // past the row's end: not the picture's
    std::vector<Box> got;
    for (const SDL_Rect& r : platform::visible_parts(px.data(), p.w, p.h, pitch, p.band, p.gap)) got.push_back({r.x, r.y, r.w, r.h});
    EXPECT_EQ(got, p.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, VisibleParts,
    ::testing::Values(Picture{"clear", 40, 40, 8, {}, {}},
                      Picture{"full", 40, 40, 8, {{0, 0, 40, 40}}, {{0, 0, 40, 40}}},
                      // Two cards with a clear gap: one part each, the gap's bands left out.
                      Picture{"cards", 40, 64, 8, {{4, 0, 30, 20}, {4, 40, 30, 24}}, {{4, 0, 30, 24}, {4, 40, 30, 24}}},
                      // A last band shorter than the others.
                      Picture{"short_end", 20, 21, 8, {{5, 18, 1, 1}}, {{5, 16, 1, 5}}},
                      // Bands of other widths stay apart.
                      Picture{"widening", 30, 16, 8, {{10, 2, 2, 2}, {0, 9, 30, 1}}, {{10, 0, 2, 8}, {0, 8, 30, 8}}},
                      // A ring's sides: a clear gap of a band or more between them is left out.
                      Picture{"ring_sides", 64, 16, 8, {{2, 0, 4, 16}, {50, 3, 6, 13}}, {{2, 0, 4, 16}, {50, 0, 6, 16}}},
                      // A narrower gap is blended with what lies either side.
                      Picture{"narrow_gap", 40, 8, 8, {{2, 0, 4, 8}, {13, 4, 4, 1}}, {{2, 0, 15, 8}}},
                      // Runs go on down, or end, each by itself.
                      Picture{"runs_part_ways", 40, 24, 8, {{0, 0, 4, 10}, {30, 0, 4, 24}},
                              {{0, 0, 4, 16}, {30, 0, 4, 24}}},
                      // With a gap as wide as the picture, two columns of cards are one run a band.
                      Picture{"whole_rows", 64, 16, 8, {{2, 0, 20, 16}, {40, 0, 20, 10}}, {{2, 0, 58, 16}}, 64}),
    [](const auto& picture) { return std::string(picture.param.name); });

}  // namespace
