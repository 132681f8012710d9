#include "platform/sdl/render/svg_size.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

using platform::parse_svg_size;
using platform::read_svg_size;
using platform::SvgSize;

namespace {

struct Caso {
    const char* nombre;
    const char* svg;
    int ancho, alto;  // 0: no size
};
void PrintTo(const Caso& c, std::ostream* os) { *os << c.nombre; }

class TamanoSvg : public ::testing::TestWithParam<Caso> {};

TEST_P(TamanoSvg, ComoLoDaElArchivo) {
    std::optional<SvgSize> s = parse_svg_size(GetParam().svg);
    if (GetParam().ancho == 0) {
        EXPECT_FALSE(s);
        return;
    }
    ASSERT_TRUE(s);
    EXPECT_EQ(s->width, GetParam().ancho);
    EXPECT_EQ(s->height, GetParam().alto);
}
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

}  // namespace
