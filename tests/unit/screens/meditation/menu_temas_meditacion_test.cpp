/*
 * Checks the list of themes on the meditations screen: where the cards stand, what they show, how
 * progress is counted, and how a tap opens a theme. The fixture loads the whole screen on the
 * testing backend, and the expected values are read from the same catalogue the cards are built
 * from. A test that changes the catalogue's shape does so before Abrir, because the cards are made
 * while the screen opens. Progress changed later needs an explicit refresh.
 */
#include "screens/meditation/menu_temas_meditacion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/grid_layout.h"
#include "platform/engine/image.h"
#include "platform/engine/slider.h"
#include "platform/engine/text.h"
#include "screens/meditation/paneles_meditacion.h"
#include "screens/meditation/tema_ui.h"

using namespace platform;

namespace {

const std::string kContenedor = "PanelTemas/Scroll/Contenedor";

using ListaTemas = PanelesMeditacion;

// A row takes h + 100 and the first one starts 50 below the top. Five themes give rows 0, 0, 1, 1,
// 2, so the container is 50 + 3 * (h + 100) tall and the last card stands alone on the left. With
// no themes the height is just the 50.
TEST_F(ListaTemas, CardsGoInTwoColumnsTwoToARowFromTheTop) {
    struct Caso {
        std::size_t temas;
        std::vector<int> filas;  // per card
    };
    const Caso casos[] = {{0, {}}, {1, {0}}, {5, {0, 0, 1, 1, 2}}, {6, {0, 0, 1, 1, 2, 2}}};
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.temas);
        // Recortar resizes whatever catalogue is loaded, so the full one must come back first.
        // Going from one theme to five without this would fill up with blank themes.
        DatosJuego::ReiniciarCache();
        Recortar(k.temas);
        Abrir();
        // A frame on: nothing else (the grid) moves the cards afterwards.
        tb.step();
        const float h = temas->tamPlantillaTema.y;
        const float w = temas->contenedorTemas->size().x;
        ASSERT_GT(h, 0);
        ASSERT_GT(w, 0);
        const int filas = k.filas.empty() ? 0 : k.filas.back() + 1;
        EXPECT_EQ(temas->contenedorTemas->rect.size_delta, (Vec2{0, 50 + filas * (h + 100)}));
        ASSERT_EQ(temas->temasUI.size(), k.temas);
        for (std::size_t i = 0; i < k.temas; ++i) {
            Node& card = Nodo(kContenedor + "/Tema" + std::to_string(i));
            // Even cards go left and odd ones right, a quarter of the width from the middle, which
            // is the centre of each half.
            const float lado = i % 2 == 0 ? -1.0f : 1.0f;
            EXPECT_EQ(card.rect.anchored_position, (Vec2{lado * w / 4, -(h + 100) * k.filas[i] - 50})) << i;
            TemaUI* ui = card.get<TemaUI>();
            ASSERT_EQ(ui, temas->temasUI[i]);
            EXPECT_EQ(ui->index, int(i));
            // Compares addresses: the card must point at the catalogue's own entry, not at a copy,
            // or later progress would not reach it.
            EXPECT_EQ(ui->tema, &Catalogo()[i]);
            EXPECT_EQ(ui->fondo->sprite, Catalogo()[i].preview);
            EXPECT_EQ(ui->titulo->content, Catalogo()[i].titulo);
            EXPECT_EQ(ui->subtitulo->content, Catalogo()[i].previewSubtitulo);
        }
        // The name one past the last card must not exist, so no card is left over from a longer
        // list.
        EXPECT_EQ(tb.engine.find(kRaiz + kContenedor + "/Tema" + std::to_string(k.temas)), nullptr);
    }
}

TEST_F(ListaTemas, ScreensTwiceAsTallAsWideGetTheNarrowerColumnGap) {
    struct Caso {
        int ancho, alto;
        float gap;
    };
    // 2160 / 1080 is exactly 2, so the limit itself already gets the narrow gap. 540x960 has the
    // shape of 1080x1920 at half the size and keeps 75: the ratio decides, not the pixels.
    for (const Caso& k : {Caso{1080, 1920, 75}, Caso{1080, 2160, 30}, Caso{1080, 2340, 30}, Caso{540, 960, 75}}) {
        SCOPED_TRACE(std::to_string(k.ancho) + "x" + std::to_string(k.alto));
        Abrir(k.ancho, k.alto);
        EXPECT_EQ(temas->contenedorTemas->get<GridLayout>()->spacing, (Vec2{k.gap, 50}));
    }
}

TEST_F(ListaTemas, ProgressIsTheWholePercentOfMeditationsCompletedRoundedDown) {
    struct Caso {
        std::size_t meditaciones;
        int completadas;
        std::string texto;
        float barra;
    };
    // Two of three is 66.67 %, which tells rounding down (66) from rounding to nearest (67). The
    // bar keeps the exact fraction, and no meditations must give 0 rather than a division by zero.
    const Caso casos[] = {
        {5, 0, "0 %", 0}, {5, 2, "40 %", 0.4f}, {3, 1, "33 %", 1.0f / 3}, {3, 2, "66 %", 2.0f / 3},
        {4, 4, "100 %", 1}, {0, 0, "0 %", 0},  // a theme without meditations
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.texto);
        DatosJuego::ReiniciarCache();
        TemaMeditacion& t = Catalogo()[0];
        t.meditaciones.resize(k.meditaciones);
        // Writes both states, so the count does not depend on what the catalogue held before.
        for (std::size_t i = 0; i < t.meditaciones.size(); ++i) t.meditaciones[i].setCompletado(int(i) < k.completadas);
        Abrir();
        TemaUI* ui = temas->temasUI.at(0);
        EXPECT_EQ(ui->progreso->content, k.texto);
        EXPECT_FLOAT_EQ(ui->sliderProgreso->value(), k.barra);
        EXPECT_TRUE(ui->sliderProgreso->node().active_self());
    }
}

TEST_F(ListaTemas, MeditationsCompletedMeanwhileShowWhenTheProgressIsRefreshed) {
    Abrir();
    TemaUI* ui = temas->temasUI.at(1);
    std::vector<Meditacion>& m = Catalogo()[1].meditaciones;
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(ui->progreso->content, "0 %");
    // The first and the last of the four: completed meditations are counted wherever they stand, 2
    // / 4 = 50 %.
    m[0].setCompletado(true);
    m[3].setCompletado(true);
    temas->ActualizarProgresos();
    EXPECT_EQ(ui->progreso->content, "50 %");
    EXPECT_FLOAT_EQ(ui->sliderProgreso->value(), 0.5f);
    EXPECT_EQ(temas->temasUI.at(0)->progreso->content, "0 %");
}

TEST_F(ListaTemas, TwoQuickTapsOpenOnlyTheFirstThemeUntilTheUserGoesBack) {
    Abrir();
    // Both presses land in the same frame, before the list slides away.
    for (const char* card : {"/Tema0", "/Tema3"}) {
        // Uses the raw pointer calls because Tocar runs a frame after each press, which would part
        // the two taps.
        Vec2 px = Centro(kContenedor + card);
        tb.engine.pointer_down(px);
        tb.engine.pointer_up(px);
    }
    tb.step();
    Deslizar();
    EXPECT_EQ(MenuTemasMeditacion::temaSeleccionado, &Catalogo()[0]);
    EXPECT_TRUE(MenuTemasMeditacion::seleccionado);
    EXPECT_EQ(meditaciones->tema, &Catalogo()[0]);
    EXPECT_EQ(Texto("PanelMeditaciones/Cabecera/Titulo"), Catalogo()[0].titulo);

    // A tap that reaches a card while the guard is up changes nothing.
    temas->temasUI.at(2)->OnTemaClick();
    EXPECT_EQ(MenuTemasMeditacion::temaSeleccionado, &Catalogo()[0]);

    Tocar("PanelMeditaciones/BtnRegresar");
    Deslizar();
    EXPECT_FALSE(MenuTemasMeditacion::seleccionado);
    // Theme 3 is the one whose tap was ignored above, so going back must have lowered the guard.
    AbrirTema(3);
    EXPECT_EQ(MenuTemasMeditacion::temaSeleccionado, &Catalogo()[3]);
    EXPECT_EQ(Texto("PanelMeditaciones/Cabecera/Titulo"), Catalogo()[3].titulo);
}

}  // namespace
