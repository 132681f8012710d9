#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

const fs::path kTemasDir = fs::path(VELUNORA_CONTENT_DIR) / "img" / "temas";
constexpr int kTemas = 6;

using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// Decodes through the same loader the app uses, normalised to RGBA so channels can be read directly.
SurfacePtr load_rgba(const fs::path& file) {
    SurfacePtr raw(IMG_Load(file.string().c_str()), SDL_FreeSurface);
    if (!raw) return SurfacePtr(nullptr, SDL_FreeSurface);
    return SurfacePtr(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_RGBA32, 0), SDL_FreeSurface);
}

const Uint8* pixel(const SDL_Surface* s, int x, int y) {
    return static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
}

// Relative luminance, as used for text contrast ratios; the sRGB curve is tabled since every
// pixel of every picture goes through it.
double luminance(const Uint8* p) {
    static const std::array<double, 256> linear = [] {
        std::array<double, 256> t{};
        for (int v = 0; v < 256; ++v) {
            const double c = v / 255.0;
            t[v] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        }
        return t;
    }();
    return 0.2126 * linear[p[0]] + 0.7152 * linear[p[1]] + 0.0722 * linear[p[2]];
}

fs::path picture(int tema, const char* kind) {
    return kTemasDir / ("tema" + std::to_string(tema) + "_" + kind + ".svg");
}

struct Decoded {
    SurfacePtr surface{nullptr, SDL_FreeSurface};
    std::string error;
};

// Rasterising twelve full-size SVGs dominates the run, so each is decoded once for the suite.
class Temas : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(SDL_Init(0), 0) << SDL_GetError();
        for (int n = 1; n <= kTemas; ++n) {
            decode(portadas_[n - 1], picture(n, "portada"));
            decode(fondos_[n - 1], picture(n, "fondo"));
        }
    }
    static void TearDownTestSuite() {
        for (auto& d : portadas_) d.surface.reset();
        for (auto& d : fondos_) d.surface.reset();
    }

    static const SDL_Surface* portada(int n) { return portadas_[n - 1].surface.get(); }
    static const SDL_Surface* fondo(int n) { return fondos_[n - 1].surface.get(); }
    static const std::string& error(bool is_fondo, int n) {
        return (is_fondo ? fondos_ : portadas_)[n - 1].error;
    }

private:
    static void decode(Decoded& d, const fs::path& file) {
        d.surface = load_rgba(file);
        if (!d.surface) d.error = file.filename().string() + ": " + IMG_GetError();
    }
    static inline std::array<Decoded, kTemas> portadas_;
    static inline std::array<Decoded, kTemas> fondos_;
};

TEST_F(Temas, EveryThemeHasBothPicturesAtTheirSize) {
    struct Kind {
        bool is_fondo;
        int w, h;
    };
    const Kind kinds[] = {{false, 600, 600}, {true, 1080, 1920}};
    for (int n = 1; n <= kTemas; ++n)
        for (const Kind& k : kinds) {
            SCOPED_TRACE(picture(n, k.is_fondo ? "fondo" : "portada").filename().string());
            const SDL_Surface* s = k.is_fondo ? fondo(n) : portada(n);
            ASSERT_TRUE(s) << error(k.is_fondo, n);
            EXPECT_EQ(s->w, k.w);
            EXPECT_EQ(s->h, k.h);
        }
}

// Backgrounds sit behind the list and the player: no holes, and the middle third, where white
// text goes, dark enough that text keeps a 4.5:1 contrast (stars and sparkles aside).
TEST_F(Temas, BackgroundsAreOpaqueAndDarkBehindTheText) {
    for (int n = 1; n <= kTemas; ++n) {
        SCOPED_TRACE("tema" + std::to_string(n));
        const SDL_Surface* s = fondo(n);
        ASSERT_TRUE(s) << error(true, n);

        long holes = 0;
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x)
                if (pixel(s, x, y)[3] != 255) ++holes;
        EXPECT_EQ(holes, 0);

        long readable = 0, total = 0;
        for (int y = s->h / 3; y < 2 * s->h / 3; ++y)
            for (int x = 0; x < s->w; ++x, ++total)
                if (1.05 / (luminance(pixel(s, x, y)) + 0.05) >= 4.5) ++readable;
        EXPECT_GE(static_cast<double>(readable) / total, 0.99);
    }
}

// Previews are rounded cards with a luminous motif in the middle that still reads at thumbnail size.
TEST_F(Temas, PreviewsAreRoundedCardsWithAClearMotif) {
    for (int n = 1; n <= kTemas; ++n) {
        SCOPED_TRACE("tema" + std::to_string(n));
        const SDL_Surface* s = portada(n);
        ASSERT_TRUE(s) << error(false, n);
        const int w = s->w, h = s->h;

        EXPECT_EQ(pixel(s, 0, 0)[3], 0);
        EXPECT_EQ(pixel(s, w - 1, 0)[3], 0);
        EXPECT_EQ(pixel(s, 0, h - 1)[3], 0);
        EXPECT_EQ(pixel(s, w - 1, h - 1)[3], 0);

        long covered = 0, centre_n = 0, edge_n = 0;
        double centre = 0, edge = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const Uint8* p = pixel(s, x, y);
                if (p[3] == 0) continue;
                ++covered;
                const bool in_centre = x >= w / 3 && x < 2 * w / 3 && y >= h / 3 && y < 2 * h / 3;
                const bool on_edge = x < w / 10 || x >= w - w / 10 || y < h / 10 || y >= h - h / 10;
                if (in_centre) centre += luminance(p), ++centre_n;
                if (on_edge) edge += luminance(p), ++edge_n;
            }
        // Only the rounded corners are left clear.
        EXPECT_GT(static_cast<double>(covered) / (static_cast<double>(w) * h), 0.97);
        ASSERT_GT(centre_n, 0);
        ASSERT_GT(edge_n, 0);
        EXPECT_EQ(centre_n, static_cast<long>(2 * w / 3 - w / 3) * (2 * h / 3 - h / 3));
        EXPECT_GT(centre / centre_n - edge / edge_n, 0.15);
    }
}

}  // namespace
