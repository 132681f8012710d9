#include "platform/sdl/render/svg_backdrop.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;

namespace {

const std::string kRoot = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="1080" height="1920" viewBox="0 0 1080 1920">)svg";
const std::string kDefs = R"svg(<defs>
  <linearGradient id="sky" x1="0" y1="0" x2="0" y2="1920" gradientUnits="userSpaceOnUse">
    <stop offset="0" stop-color="#17123f"/><stop offset="0.55" stop-color="#251c5c"/><stop offset="1" stop-color="#3a2b72"/>
  </linearGradient>
  <linearGradient id="sharp" x1="0" y1="0" x2="0" y2="1920" gradientUnits="userSpaceOnUse">
    <stop offset="0.5" stop-color="#000000"/><stop offset="0.5" stop-color="#ffffff"/>
  </linearGradient>
  <linearGradient id="box" x1="0" y1="0" x2="0" y2="1">
    <stop offset="0" stop-color="#000000"/><stop offset="1" stop-color="#ffffff"/>
  </linearGradient>
  <radialGradient id="glow" cx="860" cy="120" r="700" gradientUnits="userSpaceOnUse">
    <stop offset="0" stop-color="#6b4fa3" stop-opacity="0.45"/><stop offset="1" stop-color="#6b4fa3" stop-opacity="0"/>
  </radialGradient>
</defs>)svg";
const std::string kStar = R"svg(<circle cx="490" cy="769" r="2.5" fill="#ffffff"/>)svg";

// Only leading rects that fill the whole picture with smooth gradients or
// a colour go under; anything else keeps the picture whole.
TEST(SvgBackdrop, SplitsOffOnlyLeadingWholePictureRectsOfSmoothFills) {
    struct Case {
        const char* name;
        std::string rects;
        bool splits;
    } cases[] = {
        {"a gradient and a glow", R"svg(<rect width="1080" height="1920" fill="url(#sky)"/><rect width="1080" height="1920" fill="url(#glow)"/>)svg", true},
        {"a colour, placed", R"svg(<rect x="0" y="0" width="1080" height="1920" fill="#102030"/>)svg", true},
        {"not the whole picture", R"svg(<rect width="1080" height="1000" fill="url(#sky)"/>)svg", false},
        {"moved", R"svg(<rect x="10" width="1080" height="1920" fill="url(#sky)"/>)svg", false},
        {"a sharp step", R"svg(<rect width="1080" height="1920" fill="url(#sharp)"/>)svg", false},
        {"in the box's units", R"svg(<rect width="1080" height="1920" fill="url(#box)"/>)svg", false},
        {"an unknown gradient", R"svg(<rect width="1080" height="1920" fill="url(#nowhere)"/>)svg", false},
        {"with an opacity", R"svg(<rect width="1080" height="1920" fill="url(#sky)" opacity="0.5"/>)svg", false},
        {"none", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = kRoot + kDefs + c.rects + kStar + "</svg>";
        std::optional<SvgBackdrop> split = split_backdrop(text, 0, 0, 1080, 1920);
        ASSERT_EQ(split.has_value(), c.splits);
        if (!split) continue;
        EXPECT_EQ(split->backdrop, kRoot + kDefs + c.rects + "\n</svg>\n");
        EXPECT_EQ(split->rest, kRoot + kDefs + kStar + "</svg>");
    }
    // The first rect goes under and the second (a step) stays over it.
    const std::string two = R"svg(<rect width="1080" height="1920" fill="url(#sky)"/>)svg";
    const std::string step = R"svg(<rect width="1080" height="1920" fill="url(#sharp)"/>)svg";
    std::optional<SvgBackdrop> split = split_backdrop(kRoot + kDefs + two + step + "</svg>", 0, 0, 1080, 1920);
    ASSERT_TRUE(split);
    EXPECT_EQ(split->rest, kRoot + kDefs + step + "</svg>");
}

SDL_Surface* argb(int w, int h, const std::vector<Uint32>& pixels) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x] = pixels[std::size_t(y) * w + x];
    return s;
}

Uint32 at(const std::vector<Uint32>& out, int width, int x, int y) { return out[std::size_t(y) * width + x]; }

// Stretched: each texel's colour at its centre, blended linearly between
// centres and held beyond the outer ones; what lies over it is laid on as
// the rasteriser does (opaque replaces, clear shows the backdrop).
TEST(SvgBackdrop, StretchesTheBackdropLinearlyAndLaysTheRestOverIt) {
    // Two texels side by side, black and white, stretched to 16 x 8.
    SDL_Surface* small = argb(2, 1, {0xff000000u, 0xffffffffu});
    const int width = 16, rows = 8;
    SDL_Surface* over = SDL_CreateRGBSurfaceWithFormat(0, width, rows, 32, SDL_PIXELFORMAT_RGBA32);
    auto* o = static_cast<Uint8*>(over->pixels);
    // Opaque red at (0, 0), half-clear green at (15, 7); all else clear.
    o[0] = 255, o[3] = 255;
    Uint8* g = o + 7 * over->pitch + 15 * 4;
    g[1] = 255, g[3] = 128;
    std::vector<Uint32> out(std::size_t(width) * rows);
    compose_over_backdrop(small, over, width, 0, rows, reinterpret_cast<Uint8*>(out.data()), width * 4);
    EXPECT_EQ(at(out, width, 0, 0), 0xffff0000u);
    EXPECT_EQ(at(out, width, 1, 3), 0xff000000u);  // left of the first centre
    EXPECT_EQ(at(out, width, 15, 3), 0xffffffffu);  // right of the last
    // The centres are at x = 3.5 and 11.5: pixel 7 is 7/16 of the way.
    EXPECT_EQ(at(out, width, 7, 3) & 0xff, 112u);
    EXPECT_EQ(at(out, width, 8, 5) & 0xff, 143u);
    Uint32 half = at(out, width, 15, 7);
    EXPECT_NEAR(int((half >> 16) & 0xff), 127, 1);
    EXPECT_NEAR(int((half >> 8) & 0xff), 255, 1);
    // Rows from the middle of the picture land where they are told.
    std::vector<Uint32> part(std::size_t(width) * 2);
    compose_over_backdrop(small, nullptr, width, 6, 8, reinterpret_cast<Uint8*>(part.data()), width * 4);
    EXPECT_EQ(at(part, width, 15, 1), 0xffffffffu);
    EXPECT_EQ(at(part, width, 7, 0) & 0xff, 112u);
    SDL_FreeSurface(over);
    SDL_FreeSurface(small);
}

}  // namespace
