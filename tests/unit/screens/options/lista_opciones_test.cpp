// The settings list scrolls once more rows show than fit under the header,
// and stays put while they fit.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/keyboard.h"
#include "platform/engine/node.h"
#include "platform/testing/fake_app_install.h"
#include "pantalla_prueba.h"
#include "screens/options/controlador_opciones.h"

using namespace platform;
using platform::testing::FakeAppInstall;

namespace {

const std::string kLista = "Ajustes/Scroll/Lista/";
const std::string kAcercaDe = "VentanasInformativas/Ventanas/Acerca de";

class ListaOpciones : public PantallaPrueba<ControladorOpciones> {
protected:
    ListaOpciones() : PantallaPrueba("MenuOpciones", 0.05f) {}

    // Signed in, in a browser that offers the install: every row shows.
    void TodasLasFilas() {
        tb.social.is_initialized = true;
        tb.social.is_logged_in = true;
        navegador.offered = true;
        services().app_install = &navegador;
    }
    int FilasVisibles() {
        int n = 0;
        for (auto& f : N("Ajustes/Scroll/Lista")->children()) n += f->active_self();
        return n;
    }
    Vec2 Pixel(const std::string& ruta) { return tb.engine.canvas_to_pixel(N(ruta)->canvas_position()); }
    // What a tap at the row's centre would hit is the row.
    bool AlAlcance(const std::string& fila) {
        Vec2 px = Pixel(kLista + fila);
        if (px.y < 0 || px.y >= float(tb.engine.screen_height())) return false;
        const Node* n = tb.engine.hit_test(px);
        while (n && n != N(kLista + fila)) n = n->parent();
        return n != nullptr;
    }
    // A finger drag of `dy` pixels down the screen (up when negative), from
    // the middle of the list.
    void Arrastrar(float dy) {
        Vec2 px = Pixel("Ajustes/Scroll");
        tb.engine.pointer_down(px);
        tb.step();
        for (int k = 1; k <= 10; ++k) {
            tb.engine.pointer_move({px.x, px.y + dy * float(k) / 10});
            tb.step();
        }
        tb.engine.pointer_up({px.x, px.y + dy});
        tb.step();
    }
    void Rueda(float muescas) {
        tb.engine.pointer_scroll(Pixel("Ajustes/Scroll"), muescas);
        tb.step();
    }
    void Tecla(Key k) {
        tb.engine.key(k);
        tb.step();
    }
    std::vector<float> Alturas() {
        std::vector<float> y;
        for (auto& f : N("Ajustes/Scroll/Lista")->children())
            if (f->active_self()) y.push_back(f->canvas_position().y);
        return y;
    }

    FakeAppInstall navegador;
};

struct Pantalla {
    int ancho, alto;
};
const Pantalla kPantallas[] = {{1080, 1920}, {540, 960}, {1080, 2340}};

TEST_F(ListaOpciones, WithEveryRowAcercaDeScrollsIntoViewByDragWheelAndTab) {
    for (Pantalla p : kPantallas) {
        SCOPED_TRACE(std::to_string(p.ancho) + "x" + std::to_string(p.alto));
        tb.engine.set_screen_size(p.ancho, p.alto);
        TodasLasFilas();

        for (int via = 0; via < 3; ++via) {
            SCOPED_TRACE(via);
            Abrir();
            ASSERT_EQ(FilasVisibles(), 11);
            EXPECT_FALSE(AlAlcance("FilaAcercaDe"));
            EXPECT_TRUE(Visible("Ajustes/Scroll/FlechaAbajo"));
            EXPECT_FALSE(Visible("Ajustes/Scroll/FlechaArriba"));

            if (via == 0) {
                Arrastrar(-400.0f * float(p.alto) / 1920);
            } else if (via == 1) {
                Rueda(-3);
            } else {
                for (int i = 0; i < 20 && tb.engine.keyboard().focused() != N(kLista + "FilaAcercaDe"); ++i)
                    Tecla(Key::FocusNext);
                ASSERT_EQ(tb.engine.keyboard().focused(), N(kLista + "FilaAcercaDe"));
            }
            ASSERT_TRUE(AlAlcance("FilaAcercaDe"));
            // The first row has gone up under the header, and says so.
            EXPECT_FALSE(AlAlcance("FilaCuenta"));
            EXPECT_TRUE(Visible("Ajustes/Scroll/FlechaArriba"));
            EXPECT_FALSE(Visible("Ajustes/Scroll/FlechaAbajo"));

            if (via == 2) Tecla(Key::Activate);
            else Tocar(kLista + "FilaAcercaDe");
            tb.step(10);
            EXPECT_TRUE(Visible(kAcercaDe));
        }
    }
}

// The rows the desktop shows fit: they stand where they always stood and
// neither a drag, the wheel nor the focus ring moves them.
TEST_F(ListaOpciones, WithTheDesktopsRowsNothingMoves) {
    for (Pantalla p : kPantallas) {
        SCOPED_TRACE(std::to_string(p.ancho) + "x" + std::to_string(p.alto));
        tb.engine.set_screen_size(p.ancho, p.alto);
        Abrir();
        const std::vector<float> y = Alturas();
        // Signed in, as the fixture starts: every row but the browser's two.
        ASSERT_EQ(y.size(), 9u);
        for (std::size_t i = 0; i < y.size(); ++i) EXPECT_FLOAT_EQ(y[i], 1920 - 250 - 75 - 178 * float(i));

        Arrastrar(-300);
        EXPECT_EQ(Alturas(), y);
        Arrastrar(300);
        EXPECT_EQ(Alturas(), y);
        Rueda(-3);
        Rueda(3);
        EXPECT_EQ(Alturas(), y);
        for (int i = 0; i < 8; ++i) Tecla(Key::FocusNext);
        EXPECT_EQ(Alturas(), y);
        EXPECT_FALSE(Visible("Ajustes/Scroll/FlechaAbajo"));
        EXPECT_FALSE(Visible("Ajustes/Scroll/FlechaArriba"));
    }
}

// Scrolled to the end, the install row goes once the app is installed: the
// list keeps its last row at the bottom rather than leaving a gap there.
TEST_F(ListaOpciones, ARowThatGoesWhileScrolledLeavesNoGap) {
    TodasLasFilas();
    Abrir();
    Rueda(-10);
    const float fondo = N("Ajustes/Scroll")->canvas_position().y - N("Ajustes/Scroll")->size().y / 2;
    EXPECT_FLOAT_EQ(N(kLista + "FilaAcercaDe")->canvas_position().y, fondo + 75);
    navegador.change(false);
    tb.step();
    ASSERT_EQ(FilasVisibles(), 10);
    EXPECT_FLOAT_EQ(N(kLista + "FilaAcercaDe")->canvas_position().y, fondo + 75);
}

}  // namespace
