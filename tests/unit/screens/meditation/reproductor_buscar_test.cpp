// Seeking on the time bar, the ±15 s buttons and picking a meditation up
// where it was left. Opening, closing and finishing keep their own rules:
// an opening rewinds and a close stops and rewinds; the place is offered.
#include <gtest/gtest.h>

#include <string>

#include "paneles_meditacion.h"
#include "platform/engine/engine.h"
#include "platform/engine/image.h"
#include "platform/engine/node.h"
#include "screens/meditation/controlador_meditaciones.h"
#include "screens/meditation/reproductor_meditacion.h"

using namespace platform;

namespace {

class BuscarEnReproductor : public PanelesMeditacion {
protected:
    // The first theme's first meditation lasts 100 s.
    void SetUp() override {
        PanelesMeditacion::SetUp();
        Descargado(Catalogo()[0], 100000);
        Abrir();
        r = Nodo("").get<ControladorMeditaciones>()->reproductor;
        AbrirTema(0);
        Empezar();
    }
    void Empezar() {
        Tocar("PanelMeditaciones/BtnAccion");
        Deslizar();
        ASSERT_EQ(Nodo("Reproductor").rect.anchored_position, (Vec2{0, 0}));
    }
    void Cerrar() {
        Tocar("Reproductor/BtnCerrar");
        Deslizar();
    }
    void Segundos(float s) { tb.step(int(s / tb.frame_time + 0.5f)); }
    int Posicion() { return tb.music.position_ms(r->audioId); }
    std::string Tiempo() { return Texto("Reproductor/TxtTiempo"); }
    // A press (and, with `hasta`, a drag) on the time bar at a fraction of its length.
    void EnLaBarra(float en, float hasta = -1) {
        Node& n = Nodo("Reproductor/BarraTiempo/Buscar");
        const float ancho = n.size().x * tb.engine.canvas_scale();
        Vec2 c = Centro("Reproductor/BarraTiempo/Buscar");
        auto x = [&](float f) { return c.x - ancho / 2 + f * ancho; };
        tb.engine.pointer_down({x(en), c.y});
        tb.step();
        if (hasta >= 0) {
            for (int i = 1; i <= 4; ++i) {
                tb.engine.pointer_move({x(en + (hasta - en) * float(i) / 4), c.y});
                tb.step();
            }
        }
        tb.engine.pointer_up({x(hasta >= 0 ? hasta : en), c.y});
        tb.step();
    }
    int Guardado() { return tb.preferences.get_int(ReproductorMeditacion::ClavePosicion(r->meditacion), -1); }
    bool OfreceContinuar() { return Visible("Reproductor/BtnContinuar"); }

    ReproductorMeditacion* r = nullptr;
};

TEST_F(BuscarEnReproductor, AClickOnTheBarSeeksThereAndADragFollowsThePointer) {
    // Before playing: the clock shows the new place and play starts there.
    EnLaBarra(0.75f);
    EXPECT_NEAR(Posicion(), 75000, 500);
    EXPECT_EQ(Tiempo(), "00:25");
    EXPECT_NEAR(r->sliderTiempo->fill_amount, 0.75f, 0.01f);
    Tocar("Reproductor/BtnPlay");
    Segundos(2);
    EXPECT_NEAR(Posicion(), 77000, 600);

    EnLaBarra(0.5f, 0.2f);
    EXPECT_NEAR(Posicion(), 20000, 600);
    EXPECT_TRUE(tb.music.is_playing(r->audioId));
    // Never quite to the end: that would finish the meditation unheard.
    EnLaBarra(1.0f);
    EXPECT_LE(Posicion(), 99100);
    EXPECT_TRUE(tb.music.is_playing(r->audioId));
}

TEST_F(BuscarEnReproductor, FifteenSecondsBackAndOnStayWithinTheTrack) {
    Tocar("Reproductor/BtnPlay");
    Segundos(10);
    Tocar("Reproductor/BtnAdelante15");
    EXPECT_NEAR(Posicion(), 25000, 300);
    Tocar("Reproductor/BtnAtras15");
    Tocar("Reproductor/BtnAtras15");
    EXPECT_LT(Posicion(), 300);
    // Paused, the clock follows too.
    Tocar("Reproductor/BtnPlay");
    for (int i = 0; i < 10; ++i) Tocar("Reproductor/BtnAdelante15");
    EXPECT_EQ(Posicion(), 99000);
    EXPECT_EQ(Tiempo(), "00:01");
}

TEST_F(BuscarEnReproductor, ALeftMeditationOpensFromTheStartAndOffersToGoOnWhereItWasLeft) {
    EXPECT_FALSE(OfreceContinuar());
    Tocar("Reproductor/BtnPlay");
    Segundos(12);
    Cerrar();
    EXPECT_EQ(Guardado(), 12);

    Empezar();
    // The opening rewinds as always and shows the whole length.
    EXPECT_EQ(Posicion(), 0);
    EXPECT_EQ(Tiempo(), "01:40");
    ASSERT_TRUE(OfreceContinuar());
    EXPECT_EQ(Texto("Reproductor/BtnContinuar/Texto"), "Continuar en 00:12");
    Tocar("Reproductor/BtnContinuar");
    EXPECT_TRUE(r->tocandoAudio);
    EXPECT_TRUE(tb.music.is_playing(r->audioId));
    EXPECT_NEAR(Posicion(), 12000, 200);
    EXPECT_FALSE(OfreceContinuar());

    // Playing from the start hides the offer too.
    Cerrar();
    Empezar();
    ASSERT_TRUE(OfreceContinuar());
    Tocar("Reproductor/BtnPlay");
    EXPECT_FALSE(OfreceContinuar());
}

TEST_F(BuscarEnReproductor, APlaceSurvivesAClosedWindowButNotAFinish) {
    Tocar("Reproductor/BtnPlay");
    Segundos(13);
    // The window goes without a close: the place was kept as it played.
    EXPECT_EQ(Guardado(), 10);
    tb.engine.application_pause(true);
    EXPECT_EQ(Guardado(), 13);

    // A new visit of the screen, as in a new run.
    MenuTemasMeditacion::seleccionado = false;
    Abrir();
    r = Nodo("").get<ControladorMeditaciones>()->reproductor;
    AbrirTema(0);
    Empezar();
    ASSERT_TRUE(OfreceContinuar());
    EXPECT_EQ(Texto("Reproductor/BtnContinuar/Texto"), "Continuar en 00:13");
    Tocar("Reproductor/BtnContinuar");

    tb.music.finish();
    tb.step();
    Deslizar();
    EXPECT_EQ(Guardado(), -1);
    // Past the reward pop-ups: a new visit, and the same meditation again.
    MenuTemasMeditacion::seleccionado = false;
    Abrir();
    r = Nodo("").get<ControladorMeditaciones>()->reproductor;
    AbrirTema(0);
    Tocar("PanelMeditaciones/Lista/Meditacion0");
    Deslizar();
    Empezar();
    EXPECT_FALSE(OfreceContinuar());
}

}  // namespace
