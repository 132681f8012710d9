/*
 * Decodes the app's SVG pictures with SDL_image and judges them by their pixels. One test walks
 * the whole folder for pictures that are missing or blank, another holds a table of names to exact
 * sizes and backdrops, and the last probes points where the angel's pieces must line up. They all
 * load through load_rgba and then read only the alpha channel, so shape and coverage are checked
 * but colours are not.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The build has to define VELUNORA_CONTENT_DIR; file names in the tests are relative to the img
// folder under it.
const fs::path kImgDir = fs::path(VELUNORA_CONTENT_DIR) / "img";

using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// Decodes through the same loader the app uses, normalised to RGBA so alpha can be read directly.
SurfacePtr load_rgba(const fs::path& file) {
    // The result is empty if either loading or converting fails, so callers must test it before
    // handing the surface to the helpers below, which dereference it at once.
    SurfacePtr raw(IMG_Load(file.string().c_str()), SDL_FreeSurface);
    if (!raw) return SurfacePtr(nullptr, SDL_FreeSurface);
    // Conversion makes a new surface, so raw can free the loaded one on return.
    return SurfacePtr(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_RGBA32, 0), SDL_FreeSurface);
}

// Rows lie pitch bytes apart, which may be more than 4 * w, so the row step must use pitch. RGBA32
// stores the bytes as R, G, B, A on any machine, which puts alpha at offset 3: pixel (2, 1) has it
// at pitch + 11. x and y must lie inside the surface.
Uint8 alpha_at(const SDL_Surface* s, int x, int y) {
    const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
    return row[x * 4 + 3];
}

// The share of pixels with any alpha at all; a faint edge pixel counts as much as a solid one. The
// surface must not be empty, since its area is the divisor.
double covered_fraction(const SDL_Surface* s) {
    long covered = 0;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            if (alpha_at(s, x, y) > 0) ++covered;
    return static_cast<double>(covered) / (static_cast<double>(s->w) * s->h);
}

// Looks at the four extreme pixels only and wants the exact value; on a 600 by 800 picture they
// are (0, 0), (0, 799), (599, 0) and (599, 799).
bool corners_are(const SDL_Surface* s, Uint8 alpha) {
    const int xs[] = {0, s->w - 1};
    const int ys[] = {0, s->h - 1};
    for (int x : xs)
        for (int y : ys)
            if (alpha_at(s, x, y) != alpha) return false;
    return true;
}

class Artwork : public ::testing::Test {
protected:
    // Zero flags start no video or audio subsystem, so the pictures decode in memory without a
    // display.
    static void SetUpTestSuite() { ASSERT_EQ(SDL_Init(0), 0) << SDL_GetError(); }
};

// Backgrounds fill the whole screen; everything else is drawn over them and must leave its
// corners clear.
enum class Backdrop { Opaque, Clear };

struct Expected {
    const char* name;
    int w, h;
    Backdrop backdrop;
};

// Every name here must exist, as a failed load ends the test at that entry. A picture left out of
// the table still gets the looser checks of the folder test. The angel's pieces must keep one
// common size, because the last test compares them by coordinates.
const Expected kExpected[] = {
    {"logo.svg", 512, 512, Backdrop::Clear},
    {"splash_bg.svg", 1080, 1920, Backdrop::Opaque},
    {"bg_screen.svg", 1080, 1920, Backdrop::Opaque},
    {"icon_back.svg", 128, 128, Backdrop::Clear},
    {"icon_meditar.svg", 128, 128, Backdrop::Clear},
    {"icon_mensaje.svg", 128, 128, Backdrop::Clear},
    {"icon_niveles.svg", 128, 128, Backdrop::Clear},
    {"icon_opciones.svg", 128, 128, Backdrop::Clear},
    {"icon_sonido_on.svg", 128, 128, Backdrop::Clear},
    {"icon_sonido_off.svg", 128, 128, Backdrop::Clear},
    {"icon_pluma.svg", 128, 128, Backdrop::Clear},
    {"icon_play.svg", 128, 128, Backdrop::Clear},
    {"icon_pause.svg", 128, 128, Backdrop::Clear},
    {"icon_atras_15.svg", 128, 128, Backdrop::Clear},
    {"icon_adelante_15.svg", 128, 128, Backdrop::Clear},
    {"icon_close.svg", 128, 128, Backdrop::Clear},
    {"icon_candado.svg", 128, 128, Backdrop::Clear},
    {"icon_check.svg", 128, 128, Backdrop::Clear},
    {"icon_estrella.svg", 128, 128, Backdrop::Clear},
    {"icon_red_social.svg", 128, 128, Backdrop::Clear},
    {"icon_compartir.svg", 128, 128, Backdrop::Clear},
    {"icon_amigos.svg", 128, 128, Backdrop::Clear},
    {"pager_activo.svg", 64, 64, Backdrop::Clear},
    {"pager_inactivo.svg", 64, 64, Backdrop::Clear},
    {"avatar_vacio.svg", 200, 200, Backdrop::Clear},
    {"marco_foto.svg", 200, 200, Backdrop::Clear},
    {"nivel_alcanzado.svg", 256, 256, Backdrop::Clear},
    {"nivel_bloqueado.svg", 256, 256, Backdrop::Clear},
    {"nivel_seleccion.svg", 256, 256, Backdrop::Clear},
    {"nivel_candado.svg", 128, 128, Backdrop::Clear},
    {"icon_giro.svg", 128, 128, Backdrop::Clear},
    {"esfera_energia.svg", 600, 600, Backdrop::Clear},
    {"esfera_aura.svg", 600, 600, Backdrop::Clear},
    {"esfera_resplandor.svg", 900, 900, Backdrop::Clear},
    {"esfera_destellos.svg", 780, 780, Backdrop::Clear},
    {"angel_cuerpo.svg", 600, 800, Backdrop::Clear},
    {"angel_cabeza.svg", 600, 800, Backdrop::Clear},
    {"angel_ala_izq.svg", 600, 800, Backdrop::Clear},
    {"angel_ala_der.svg", 600, 800, Backdrop::Clear},
    {"angel_halo.svg", 600, 800, Backdrop::Clear},
};

TEST_F(Artwork, EverySvgInTheFolderDecodesToVisiblePixels) {
    std::vector<fs::path> files;
    // Does not go into subfolders, and the extension must match exactly, lower case included.
    for (const auto& entry : fs::directory_iterator(kImgDir))
        if (entry.path().extension() == ".svg") files.push_back(entry.path());
    // Without this an empty folder would pass, as the loop would have nothing to check.
    ASSERT_FALSE(files.empty()) << kImgDir;

    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        auto s = load_rgba(file);
        ASSERT_TRUE(s) << IMG_GetError();
        // Loose limits that suit any picture; exact sizes belong in kExpected.
        EXPECT_GE(s->w, 16);
        EXPECT_GE(s->h, 16);
        EXPECT_LE(s->w, 4096);
        EXPECT_LE(s->h, 4096);
        // A document the loader cannot parse still yields a blank canvas of the right size.
        EXPECT_GT(covered_fraction(s.get()), 0.01);
    }
}

TEST_F(Artwork, ExpectedPicturesHaveTheirSizeAndBackdrop) {
    for (const auto& e : kExpected) {
        SCOPED_TRACE(e.name);
        auto s = load_rgba(kImgDir / e.name);
        ASSERT_TRUE(s) << IMG_GetError();
        EXPECT_EQ(s->w, e.w);
        EXPECT_EQ(s->h, e.h);
        if (e.backdrop == Backdrop::Opaque) {
            // One fully transparent pixel is enough to fail: on 1080 by 1920 it lowers the
            // fraction by about 0.0000005, far beyond the tolerance of this comparison.
            EXPECT_DOUBLE_EQ(covered_fraction(s.get()), 1.0);
            // Coverage also counts faint pixels, so it is the corners that are held to full
            // opacity.
            EXPECT_TRUE(corners_are(s.get(), 255));
        } else {
            EXPECT_TRUE(corners_are(s.get(), 0));
        }
    }
}

// The figure's pieces are layered on one canvas, so each must sit where the others expect it.
TEST_F(Artwork, AngelPiecesMeetOnTheSharedCanvas) {
    auto body = load_rgba(kImgDir / "angel_cuerpo.svg");
    auto head = load_rgba(kImgDir / "angel_cabeza.svg");
    auto left = load_rgba(kImgDir / "angel_ala_izq.svg");
    auto right = load_rgba(kImgDir / "angel_ala_der.svg");
    auto halo = load_rgba(kImgDir / "angel_halo.svg");
    // All five must be loaded before the first pixel is read. The coordinates below belong to the
    // 600 by 800 canvas, where the mirror of column x is 599 - x, so 20 pairs with 579. The mirror
    // check compares which side of 128 each alpha falls on, so slight differences in edge
    // smoothing mostly don't matter.
    ASSERT_TRUE(body && head && left && right && halo) << IMG_GetError();

    // Neck under the chin, wings either side of the shoulders, halo above the head.
    EXPECT_GT(alpha_at(body.get(), 300, 290), 0);
    EXPECT_GT(alpha_at(head.get(), 300, 270), 0);
    // Each wing is painted on its own side and clear on the other, so two swapped files would fail
    // here.
    EXPECT_GT(alpha_at(left.get(), 150, 300), 0);
    EXPECT_EQ(alpha_at(left.get(), 450, 300), 0);
    EXPECT_GT(alpha_at(right.get(), 450, 300), 0);
    EXPECT_EQ(alpha_at(right.get(), 150, 300), 0);
    // Same centre column, two heights: painted at 108 and clear by 300.
    EXPECT_GT(alpha_at(halo.get(), 300, 108), 0);
    EXPECT_EQ(alpha_at(halo.get(), 300, 300), 0);

    // The wings are mirror images, so the figure stays centred.
    for (int y = 100; y < 500; y += 25)
        for (int x = 20; x < 300; x += 25)
            EXPECT_EQ(alpha_at(left.get(), x, y) > 128, alpha_at(right.get(), 599 - x, y) > 128)
                << x << "," << y;
}

}  // namespace
