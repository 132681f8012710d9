/*
 * Checks that rasters of a picture survive on disk between RasterCache instances and come back
 * only for the same file content and the same size. The fixture keeps a small SVG and the cache
 * folder under one temporary root, and rasterise() makes the surfaces to store. Writing happens in
 * the background, so a test that looks at the folder calls flush() first, and one lets the cache
 * go out of scope before it reads with another. Damaged entries and the size cap are covered too.
 */
#include "platform/sdl/render/raster_cache.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCircle =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20"><circle cx="10" cy="10" r="8" fill="#c08040"/></svg>)";
constexpr const char* kSquare =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20"><rect x="2" y="2" width="30" height="12" fill="#2080f0"/></svg>)";

class RasterCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's folder.
        root_ = fs::temp_directory_path() / ("raster-cache-" + std::to_string(getpid()));
        fs::create_directories(root_);
        picture_ = (root_ / "picture.svg").string();
        write_picture(kCircle);
    }
    void TearDown() override { fs::remove_all(root_); }

    // The temporary stream closes at the end of the statement, so the text is on file before
    // anything reads it.
    void write_picture(const char* text) { std::ofstream(picture_, std::ios::trunc) << text; }
    std::string dir() const { return (root_ / "cache").string(); }

    SDL_Surface* rasterise(int width) {
        SDL_RWops* rw = SDL_RWFromFile(picture_.c_str(), "rb");
        // A height of 0 keeps the proportions: the 40 by 20 picture at width 80 comes out 80 by
        // 40. The loader leaves the stream open, so it is closed here; the caller frees the
        // surface.
        SDL_Surface* s = rw ? IMG_LoadSizedSVG_RW(rw, width, 0) : nullptr;
        if (rw) SDL_RWclose(rw);
        return s;
    }

    static bool same_pixels(SDL_Surface* a, SDL_Surface* b) {
        // Both go to one format first, so surfaces that differ only in channel order compare
        // equal. Rows are then compared by their pixels alone, as each surface may pad its rows
        // differently.
        SDL_Surface* x = SDL_ConvertSurfaceFormat(a, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_Surface* y = SDL_ConvertSurfaceFormat(b, SDL_PIXELFORMAT_ARGB8888, 0);
        bool same = x && y && x->w == y->w && x->h == y->h;
        for (int row = 0; same && row < x->h; ++row)
            same = std::memcmp(static_cast<char*>(x->pixels) + row * x->pitch,
                               static_cast<char*>(y->pixels) + row * y->pitch, std::size_t(x->w) * 4) == 0;
        SDL_FreeSurface(x);
        SDL_FreeSurface(y);
        return same;
    }

    fs::path root_;
    std::string picture_;
};

TEST_F(RasterCacheTest, StoredRasterComesBackWithTheSamePixels) {
    RasterCache cache(dir());
    // Nothing has been stored and the cache folder has not been created by the fixture, so this is
    // a plain miss.
    EXPECT_EQ(cache.load(picture_, 80), nullptr);
    SDL_Surface* made = rasterise(80);
    ASSERT_NE(made, nullptr);
    cache.store(picture_, 80, made);
    cache.flush();  // written on a thread of its own

    // A new instance, as on the next start.
    RasterCache again(dir());
    SDL_Surface* hit = again.load(picture_, 80);
    ASSERT_NE(hit, nullptr);
    EXPECT_TRUE(same_pixels(made, hit));
    SDL_FreeSurface(hit);
    SDL_FreeSurface(made);
}

// A raster handed over whole (a stretched background, taken to save copying
// it) reads back on the next start at that size, width and height, and
// only there; one in another format or with padded rows is kept too.
TEST_F(RasterCacheTest, ATakenRasterComesBackAtItsStretchedSizeOnly) {
    struct Case {
        const char* what;
        Uint32 format;
        int pitch_pad;
    } cases[] = {{"ARGB rows", SDL_PIXELFORMAT_ARGB8888, 0},
                 {"ABGR rows", SDL_PIXELFORMAT_ABGR8888, 0},
                 {"padded rows", SDL_PIXELFORMAT_ARGB8888, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty folder, so a hit cannot come from the case before.
        fs::remove_all(dir());
        SDL_Surface* made = rasterise(80);
        ASSERT_NE(made, nullptr);
        // Despite the name, this holds the case's own format.
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(made, c.format, 0);
        SDL_FreeSurface(made);
        std::vector<char> padded;
        SDL_Surface* given = argb;
        if (c.pitch_pad) {
            // For the padded case a row is 80 * 4 + 16 = 336 bytes.
            const int pitch = argb->w * 4 + c.pitch_pad;
            padded.resize(std::size_t(pitch) * argb->h);
            for (int y = 0; y < argb->h; ++y)
                std::memcpy(padded.data() + std::size_t(y) * pitch, static_cast<char*>(argb->pixels) + y * argb->pitch,
                            std::size_t(argb->w) * 4);
            // SDL does not copy these pixels: the surface points into the vector, which must
            // outlive every use of it, including the cache's write.
            given = SDL_CreateRGBSurfaceWithFormatFrom(padded.data(), argb->w, argb->h, 32, pitch, c.format);
        }
        {
            RasterCache cache(dir());
            SDL_Surface* copy = SDL_ConvertSurfaceFormat(given, c.format, 0);
            // keep() takes the surface over, and argb is still needed for the comparison, so a
            // copy is handed in. In the padded case the wrapper itself goes in and the spare copy
            // is freed.
            cache.keep(picture_, {80, 120}, given == argb ? copy : given);
            if (given != argb) SDL_FreeSurface(copy);
        }  // written before it goes

        RasterCache again(dir());
        // The entry answers only to the full size it was kept under: a width alone misses, and so
        // does a height one less. That size is a key, not the raster's own, which is 80 by 40.
        EXPECT_EQ(again.load(picture_, 80), nullptr);
        EXPECT_EQ(again.load(picture_, {80, 119}), nullptr);
        SDL_Surface* hit = again.load(picture_, {80, 120});
        ASSERT_NE(hit, nullptr);
        EXPECT_TRUE(same_pixels(argb, hit));
        SDL_FreeSurface(hit);
        SDL_FreeSurface(argb);
    }
}

TEST_F(RasterCacheTest, OtherWidthOrChangedFileMisses) {
    RasterCache cache(dir());
    SDL_Surface* made = rasterise(80);
    cache.store(picture_, 80, made);
    // store() leaves the surface with the caller, who may free it straight away.
    SDL_FreeSurface(made);
    EXPECT_EQ(cache.load(picture_, 60), nullptr);

    // Same name, new content (a different length, so it differs even on a
    // coarse clock).
    write_picture(kSquare);
    // Same path and same width, so only the changed file can turn this into a miss.
    EXPECT_EQ(cache.load(picture_, 80), nullptr);
}

TEST_F(RasterCacheTest, DamagedEntryIsIgnoredAndReplaced) {
    RasterCache cache(dir());
    SDL_Surface* made = rasterise(80);
    cache.store(picture_, 80, made);
    cache.flush();
    // One raster makes one file, so the first entry found below is the one to damage.
    ASSERT_EQ(std::distance(fs::directory_iterator(dir()), fs::directory_iterator()), 1);
    fs::path entry = fs::directory_iterator(dir())->path();
    auto size = fs::file_size(entry);

    struct Damage {
        const char* what;
        std::uintmax_t keep;  // bytes kept; longer means junk appended
    };
    for (Damage d : {Damage{"cut short", size / 2}, Damage{"header only", 8}, Damage{"junk after", size + 3}}) {
        SCOPED_TRACE(d.what);
        // Stored afresh each round, so each kind of damage is tried on a good entry and not on top
        // of the last.
        cache.store(picture_, 80, made);
        cache.flush();
        // The three bytes appended match the size + 3 of the case; the others are cut to the
        // length they keep.
        if (d.keep > size)
            std::ofstream(entry, std::ios::app | std::ios::binary) << "xyz";
        else
            fs::resize_file(entry, d.keep);
        EXPECT_EQ(cache.load(picture_, 80), nullptr);
    }
    // Garbage of the right length.
    std::ofstream(entry, std::ios::trunc | std::ios::binary) << std::string(size, 'q');
    // The length is right this time, so a check of the size alone would not catch it.
    EXPECT_EQ(cache.load(picture_, 80), nullptr);

    cache.store(picture_, 80, made);
    // Loaded without a flush() in between: what was just stored must already be found, in place of
    // the garbage.
    SDL_Surface* hit = cache.load(picture_, 80);
    ASSERT_NE(hit, nullptr);
    EXPECT_TRUE(same_pixels(made, hit));
    SDL_FreeSurface(hit);
    SDL_FreeSurface(made);
}

TEST_F(RasterCacheTest, StaysUnderItsSizeCap) {
    SDL_Surface* made = rasterise(80);
    std::uintmax_t one = std::uintmax_t(made->w) * made->h * 4;
    // Room for two and a half rasters: 80 * 40 * 4 is 12800 bytes, so the cap is 32000, while the
    // raw pixels of the four stored below come to more than 51200.
    RasterCache cache(dir(), one * 2 + one / 2);
    for (int w : {80, 81, 82, 83}) {
        SDL_Surface* s = rasterise(w);
        cache.store(picture_, w, s);
        SDL_FreeSurface(s);
    }
    // The writes must be finished before the files are added up.
    cache.flush();
    std::uintmax_t total = 0;
    for (auto& e : fs::directory_iterator(dir())) total += e.file_size();
    EXPECT_LE(total, one * 2 + one / 2);
    SDL_Surface* newest = cache.load(picture_, 83);
    EXPECT_NE(newest, nullptr) << "the newest entry is kept";
    SDL_FreeSurface(newest);
    SDL_FreeSurface(made);
}

}  // namespace
}  // namespace platform
