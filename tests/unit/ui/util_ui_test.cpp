/*
 * Checks two UI helpers against tables of values: seconds to minutes-and-seconds text, and screen
 * size to a width in layout units. Each row runs as its own test, named from its input. Only the
 * width tests set up a backend.
 */
#include "ui/util_ui.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/engine/engine.h"
#include "platform/testing/test_backend.h"

namespace {

struct Tiempo {
    float segundos;
    const char* texto;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Tiempo.
void PrintTo(const Tiempo& t, std::ostream* os) { *os << t.segundos << " s -> " << t.texto; }

// "75.2 s" as a test name: 75_2s.
std::string NombreDeSegundos(float segundos) {
    std::string n = ::testing::PrintToString(segundos) + "s";
    // Test names allow only letters, digits and underscores, so the dot must go; a negative input
    // would still leave an invalid minus sign.
    for (char& c : n)
        if (c == '.') c = '_';
    return n;
}

class FormatearTiempo : public ::testing::TestWithParam<Tiempo> {};

TEST_P(FormatearTiempo, MinutosYSegundos) {
    EXPECT_EQ(UtilUI::FormatearTiempo(GetParam().segundos), GetParam().texto) << GetParam().segundos;
}
INSTANTIATE_TEST_SUITE_P(UtilUI, FormatearTiempo,
                         ::testing::Values(Tiempo{0, "00:00"}, Tiempo{75.2f, "01:15"}, Tiempo{600, "10:00"},
                                           Tiempo{3725, "62:05"},  // no hours field
                                           Tiempo{6000, "100:00"},
                                           // Halves go to the even neighbour.
                                           Tiempo{14.5f, "00:14"}, Tiempo{15.5f, "00:16"},
                                           // Seconds that round up to a minute carry it.
                                           Tiempo{59.6f, "01:00"}, Tiempo{119.6f, "02:00"}),
                         [](const auto& caso) { return NombreDeSegundos(caso.param.segundos); });

struct Pantalla {
    int ancho, alto;
    float esperado;
};
void PrintTo(const Pantalla& p, std::ostream* os) { *os << p.ancho << "x" << p.alto; }

class ObtenerAnchoPantalla : public ::testing::TestWithParam<Pantalla> {
protected:
    // GoogleTest builds a new fixture for each row, so no screen size carries over.
    platform::testing::TestBackend tb;
};

TEST_P(ObtenerAnchoPantalla, AnchoEnUnidadesDelLayout) {
    tb.engine.set_screen_size(GetParam().ancho, GetParam().alto);
    // The expected width is ancho * 1920 / alto: 1080x2340 gives 886.1538, which the tolerance
    // accepts as 886.15.
    EXPECT_NEAR(UtilUI::ObtenerAnchoPantalla(1920), GetParam().esperado, 0.01f);
}
INSTANTIATE_TEST_SUITE_P(UtilUI, ObtenerAnchoPantalla,
                         ::testing::Values(Pantalla{1080, 1920, 1080}, Pantalla{1080, 2160, 960},
                                           Pantalla{1080, 2340, 886.15f}, Pantalla{1440, 1920, 1440}),
                         [](const auto& caso) {
                             // Names must be unique within the suite, so no two rows may share
                             // both dimensions.
                             return std::to_string(caso.param.ancho) + "x" + std::to_string(caso.param.alto);
                         });

}  // namespace
