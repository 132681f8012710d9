#include "platform/sdl/render/svg_bands.h"

#include "platform/sdl/render/svg_size.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

using namespace platform;

namespace {

// The picture as the library makes it in one piece, in ARGB.
SDL_Surface* whole(const std::string& path, int width) {
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    SDL_Surface* s = rw ? IMG_LoadSizedSVG_RW(rw, width, 0) : nullptr;
    if (rw) SDL_RWclose(rw);
    if (!s) return nullptr;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    return argb;
}

// The largest difference of any channel of any pixel, the largest mean
// difference of a row's channels, and the share of pixels with a channel
// more than 3 levels apart, in what the pixels lay on the screen (the colour
// of an all but clear pixel is the rasteriser's rounding, and shows nothing).
struct Difference {
    int most = 0;
    double row = 0;
    double apart = 0;
};
Difference compare(SDL_Surface* a, SDL_Surface* b) {
    SDL_Surface* c = SDL_ConvertSurfaceFormat(b, SDL_PIXELFORMAT_ARGB8888, 0);
    Difference d;
    long apart = 0;
    for (int y = 0; y < a->h; ++y) {
        long sum = 0;
        for (int x = 0; x < a->w; ++x) {
            int most = 0;
            const Uint8* pa = static_cast<const Uint8*>(a->pixels) + y * a->pitch + x * 4;
            const Uint8* pc = static_cast<const Uint8*>(c->pixels) + y * c->pitch + x * 4;
            for (int k = 0; k < 4; ++k) {
                // What the pixel lays on the screen: its colour by its alpha.
                int p = k == 3 ? pa[3] : (pa[k] * pa[3] + 127) / 255;
                int q = k == 3 ? pc[3] : (pc[k] * pc[3] + 127) / 255;
                most = std::max(most, std::abs(p - q));
                sum += std::abs(p - q);
            }
            d.most = std::max(d.most, most);
            apart += most > 3;
        }
        d.row = std::max(d.row, double(sum) / (a->w * 4));
    }
    d.apart = double(apart) / (double(a->w) * a->h);
    SDL_FreeSurface(c);
    return d;
}

// A band's edge must not show: the picture cut into bands is the picture
// made whole, at sizes that cut it into bands and one too small to cut. A
// thin slanted edge may be smoothed a few levels apart (the band moves it
// by a hair's breadth of a float), and a background's gradients, made
// small and stretched, a level or two (the rasteriser's own gradients go
// in steps of 1/256 that the stretch smooths); a seam or a shifted band
// would show as a whole row apart. The logo at 756 is too small for bands
// and made of two layers side by side, its glow and what lies over it.
TEST(SvgBands, BandsMeetWithoutASeamAndMatchThePictureMadeWhole) {
    const std::string img = std::string(VELUNORA_CONTENT_DIR) + "/img/";
    struct Case {
        const char* file;
        int width;
    } cases[] = {{"splash_bg.svg", 1316}, {"splash_bg.svg", 1080}, {"splash_bg.svg", 541}, {"logo.svg", 300}, {"logo.svg", 756}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " at " + std::to_string(c.width));
        SDL_Surface* bands = rasterise_svg_in_bands(img + c.file, c.width);
        SDL_Surface* one = whole(img + c.file, c.width);
        ASSERT_TRUE(bands && one);
        ASSERT_EQ(bands->w, one->w);
        ASSERT_EQ(bands->h, one->h);
        Difference d = compare(one, bands);
        EXPECT_LE(d.most, 12);
        EXPECT_LT(d.row, 2.0);
        EXPECT_LT(d.apart, 0.02);
        SDL_FreeSurface(bands);
        SDL_FreeSurface(one);
    }
}

// The same for a picture stretched to another aspect (a screen's background
// on a taller phone): cut into bands, it is the stretched picture made whole.
TEST(SvgBands, AStretchedPictureInBandsMatchesTheStretchedPictureMadeWhole) {
    const std::string img = std::string(VELUNORA_CONTENT_DIR) + "/img/";
    struct Case {
        const char* file;
        int width, height;
    } cases[] = {{"bg_screen.svg", 1080, 2340}, {"bg_screen.svg", 720, 1600}, {"splash_bg.svg", 1080, 2340},
                 {"bg_screen.svg", 1200, 1000}, {"logo.svg", 300, 120}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " at " + std::to_string(c.width) + "x" + std::to_string(c.height));
        std::ifstream in(img + c.file, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::optional<std::string> stretched = stretched_svg(text, c.width, c.height);
        ASSERT_TRUE(stretched);
        SDL_RWops* rw = SDL_RWFromConstMem(stretched->data(), int(stretched->size()));
        SDL_Surface* raw = IMG_LoadSizedSVG_RW(rw, c.width, c.height);
        SDL_RWclose(rw);
        ASSERT_TRUE(raw);
        SDL_Surface* one = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(raw);
        SDL_Surface* bands = rasterise_svg_in_bands(img + c.file, c.width, c.height);
        ASSERT_TRUE(bands && one);
        ASSERT_EQ(bands->w, c.width);
        ASSERT_EQ(bands->h, c.height);
        ASSERT_EQ(one->h, c.height);
        Difference d = compare(one, bands);
        EXPECT_LE(d.most, 12);
        EXPECT_LT(d.row, 2.0);
        EXPECT_LT(d.apart, 0.02);
        SDL_FreeSurface(bands);
        SDL_FreeSurface(one);
    }
}

TEST(SvgBands, AFileThatIsNotThereGivesNothing) {
    EXPECT_EQ(rasterise_svg_in_bands("/nonexistent/picture.svg", 500), nullptr);
}

}  // namespace
