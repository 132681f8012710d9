/*
 * Checks what is read from an SVG's text against what SDL_image makes of it. Tables of small
 * pictures drive the parameterised tests: one compares the parsed size with expected numbers, the
 * other rewrites the text for a new size, parses it again, rasterises it and probes two pixels.
 * Between them, the content folder's pictures are measured both from the file and from their
 * raster. The last test compares rewritten text character by character and lists inputs that must
 * be refused.
 */
#include "platform/sdl/render/svg_size.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

using platform::parse_svg_size;
using platform::stretched_svg;
using platform::read_svg_size;
using platform::SvgSize;

namespace {

struct Caso {
    // Becomes the test's name suffix, so googletest needs it unique within the table and made of
    // letters, digits or underscores.
    const char* nombre;
    const char* svg;
    int ancho, alto;  // 0: no size
};
// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type; without it a failure would print the struct's raw bytes.
void PrintTo(const Caso& c, std::ostream* os) { *os << c.nombre; }

class TamanoSvg : public ::testing::TestWithParam<Caso> {};

TEST_P(TamanoSvg, ComoLoDaElArchivo) {
    std::optional<SvgSize> s = parse_svg_size(GetParam().svg);
    // The width alone marks a row without a size; the height of such a row is not looked at.
    if (GetParam().ancho == 0) {
        EXPECT_FALSE(s);
        return;
    }
    ASSERT_TRUE(s);
    EXPECT_EQ(s->width, GetParam().ancho);
    EXPECT_EQ(s->height, GetParam().alto);
}
// Absolute units count at 96 to the inch: 72pt, 25.4mm and 2.54cm are each one inch, so 96.
// Fractions go up to the next whole pixel, 10.2 to 11 and 9.9 to 10. Percentages give no size of
// their own, so 100% by 50% falls back to the viewBox's 30 x 40.
INSTANTIATE_TEST_SUITE_P(
    Svg, TamanoSvg,
    ::testing::Values(
        Caso{"AnchoYAlto", R"(<svg xmlns="http://www.w3.org/2000/svg" width="600" height="800" viewBox="0 0 60 80"/>)",
             600, 800},
        Caso{"SoloViewBox", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0,0, 128 64"><rect/></svg>)", 128,
             64},
        Caso{"PorcentajeUsaViewBox", R"(<svg width="100%" height="50%" viewBox="0 0 30 40"></svg>)", 30, 40},
        Caso{"Unidades", R"(<svg width="1in" height="72pt"></svg>)", 96, 96},
        Caso{"Milimetros", R"(<svg width="25.4mm" height="2.54cm"/>)", 96, 96},
        Caso{"FraccionesHaciaArriba", R"(<svg width="10.2" height="9.9px"/>)", 11, 10},
        Caso{"ConPrologo", "<?xml version=\"1.0\"?>\n<!-- logo -->\n<svg width=\"5\" height=\"7\"/>", 5, 7},
        Caso{"ConPrefijo", R"(<s:svg xmlns:s="http://www.w3.org/2000/svg" width="4" height="3"/>)", 4, 3},
        Caso{"SinTamano", R"(<svg xmlns="http://www.w3.org/2000/svg"><rect width="5" height="5"/></svg>)", 0, 0},
        Caso{"ViewBoxVacio", R"(<svg viewBox="0 0 0 10"/>)", 0, 0},
        Caso{"OtroElemento", R"(<html width="10" height="10"/>)", 0, 0},
        Caso{"NoEsXml", "PNG\x89 not xml", 0, 0},
        Caso{"Vacio", "", 0, 0}),
    [](const auto& caso) { return std::string(caso.param.nombre); });

// Every picture of the content folder: the size read from the file is the
// one the rasteriser gives it.
TEST(TamanoSvgContenido, IgualAlDelRasterizador) {
    // Counts the pictures compared, since a loop over a folder without SVGs would otherwise pass
    // having checked nothing.
    int vistos = 0;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(VELUNORA_CONTENT_DIR) / "img")) {
        if (e.path().extension() != ".svg") continue;
        std::optional<SvgSize> s = read_svg_size(e.path().string());
        SDL_Surface* raster = IMG_Load(e.path().c_str());
        ASSERT_NE(raster, nullptr) << e.path();
        ASSERT_TRUE(s) << e.path();
        EXPECT_EQ(s->width, raster->w) << e.path();
        EXPECT_EQ(s->height, raster->h) << e.path();
        SDL_FreeSurface(raster);
        ++vistos;
    }
    EXPECT_GT(vistos, 10);
    EXPECT_FALSE(read_svg_size("/nonexistent/picture.svg"));
}

// Drawn stretched to another aspect: the text says so, and the rasteriser
// (which keeps a picture's aspect at any size it is asked for) fills the
// whole size with it.
struct Estirado {
    const char* nombre;
    const char* svg;
    int ancho, alto;
    // Pixels that the stretched picture covers and leaves clear.
    int lleno_x, lleno_y, vacio_x, vacio_y;
};
void PrintTo(const Estirado& c, std::ostream* os) { *os << c.nombre; }

class SvgEstirado : public ::testing::TestWithParam<Estirado> {};

// The pitch is in bytes, so dividing by 4 turns it into pixels per row; this holds only for
// surfaces of 32 bits a pixel. SDL_GetRGBA then finds the alpha whatever the channel order.
Uint8 alfa(SDL_Surface* s, int x, int y) {
    Uint32 p = static_cast<const Uint32*>(s->pixels)[y * s->pitch / 4 + x];
    Uint8 r, g, b, a;
    SDL_GetRGBA(p, s->format, &r, &g, &b, &a);
    return a;
}

TEST_P(SvgEstirado, LlenaElTamanoPedido) {
    const Estirado& c = GetParam();
    std::optional<std::string> texto = stretched_svg(c.svg, c.ancho, c.alto);
    ASSERT_TRUE(texto);
    // The new width and height must win over the viewBox, which still describes the old drawing
    // area.
    std::optional<SvgSize> s = parse_svg_size(*texto);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->width, c.ancho);
    EXPECT_EQ(s->height, c.alto);
    // The stream reads straight from the string's memory without copying it, so the text must
    // outlive it.
    SDL_RWops* rw = SDL_RWFromConstMem(texto->data(), int(texto->size()));
    SDL_Surface* raster = IMG_LoadSizedSVG_RW(rw, c.ancho, c.alto);
    SDL_RWclose(rw);
    ASSERT_NE(raster, nullptr) << *texto;
    EXPECT_EQ(raster->w, c.ancho);
    EXPECT_EQ(raster->h, c.alto);
    // The limits leave room for smoothed edges: the probes need only be clearly covered or clearly
    // clear.
    EXPECT_GT(alfa(raster, c.lleno_x, c.lleno_y), 200) << *texto;
    EXPECT_LT(alfa(raster, c.vacio_x, c.vacio_y), 50) << *texto;
    SDL_FreeSurface(raster);
}
// In the first row the circle becomes an ellipse centred at (40, 10) with radii 40 and 10, so (76,
// 10) is covered and the corner (79, 0) is not. With its aspect kept it would span only x 30 to
// 50, and (76, 10) would be clear. The last row also has an svg tag inside a comment, which must
// not be taken for the root, and a preserveAspectRatio that must give way.
INSTANTIATE_TEST_SUITE_P(
    Svg, SvgEstirado,
    ::testing::Values(
        // A circle as wide as the picture: stretched, it reaches both sides.
        Estirado{"ConViewBox",
                 R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20" viewBox="0 0 100 100">)"
                 R"(<circle cx="50" cy="50" r="50" fill="#fff"/></svg>)",
                 80, 20, 76, 10, 79, 0},
        Estirado{"SinViewBox",
                 R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">)"
                 R"(<circle cx="5" cy="5" r="5" fill="#fff"/></svg>)",
                 10, 40, 5, 37, 0, 39},
        Estirado{"EnMilimetrosConPrologo",
                 "<?xml version=\"1.0\"?>\n<!-- <svg width='1'> -->\n"
                 R"(<svg xmlns="http://www.w3.org/2000/svg" width="10mm" height="10mm" preserveAspectRatio="xMidYMid">)"
                 R"(<circle cx="18.9" cy="18.9" r="18.9" fill="#fff"/></svg>)",
                 60, 15, 57, 7, 59, 0}),
    [](const auto& caso) { return std::string(caso.param.nombre); });

TEST(SvgEstiradoTexto, GuardaLoDemasDelArchivo) {
    std::optional<std::string> t = stretched_svg(
        "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" data-a=\"x &amp; &quot;y&quot;\" "
        "width=\"4\" height=\"3\"/>",
        8, 2);
    ASSERT_TRUE(t);
    // The old 4 x 3 size lives on as the viewBox, so the drawing keeps its coordinates while the
    // new size stretches it. Entities stay escaped as they were.
    EXPECT_EQ(*t,
              "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" data-a=\"x &amp; &quot;y&quot;\" "
              "width=\"8\" height=\"2\" viewBox=\"0 0 4 3\" preserveAspectRatio=\"none\"/>");
    // Refused in turn: another root element, a root with no size to build a viewBox from, text
    // that is not XML, and a target width of zero.
    EXPECT_FALSE(stretched_svg("<html width='10' height='10'/>", 8, 2));
    EXPECT_FALSE(stretched_svg("<svg xmlns='http://www.w3.org/2000/svg'/>", 8, 2));
    EXPECT_FALSE(stretched_svg("not xml", 8, 2));
    EXPECT_FALSE(stretched_svg("<svg width='4' height='3'/>", 0, 2));
}

}  // namespace
