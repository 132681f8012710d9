// The phone's back button (Escape or Backspace on the desktop) on every
// screen of the table that the main menu leads to: it goes back there.
#include <gtest/gtest.h>

#include <string>

#include "app/pantallas.h"
#include "catalogue/carpeta_datos.h"
#include "net/entorno_red.h"
#include "platform/engine/engine.h"
#include "screens/meditation/menu_meditaciones.h"
#include "screens/meditation/menu_temas_meditacion.h"
#include "state/datos_juego.h"

namespace {

class AtrasEnCadaPantalla : public EntornoRed, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        EntornoRed::SetUp();
        DatosJuego::ReiniciarCache();
        MenuTemasMeditacion::seleccionado = false;
        tb.system.reachable = false;
        RegistrarPantallas(tb.engine);
    }
    void TearDown() override {
        MenuTemasMeditacion::temaSeleccionado = nullptr;
        MenuMeditaciones::meditacionSeleccionada = nullptr;
        DatosJuego::ReiniciarCache();
        EntornoRed::TearDown();
    }
    CarpetaDatos carpeta;
};

TEST_P(AtrasEnCadaPantalla, LeadsBackToTheMainMenu) {
    tb.engine.load_screen(GetParam());
    tb.step(int(1.0f / tb.frame_time));  // every slide in has ended
    ASSERT_EQ(tb.engine.current_screen(), GetParam());
    tb.engine.key(platform::Key::Back);
    tb.step(2);
    EXPECT_EQ(tb.engine.current_screen(), "MainMenu");
}

INSTANTIATE_TEST_SUITE_P(Pantallas, AtrasEnCadaPantalla,
                         ::testing::Values("MenuMeditaciones", "MensajeAngelical", "Niveles", "MenuOpciones", "Diario"),
                         [](const auto& caso) { return std::string(caso.param); });

}  // namespace
