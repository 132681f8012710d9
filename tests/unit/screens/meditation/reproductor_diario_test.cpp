// What the player hands to the practice journal: the time really heard,
// recorded when the meditation ends or is stopped after at least a minute;
// paused time and what a skip jumps over are not heard.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "paneles_meditacion.h"
#include "platform/session_log.h"
#include "screens/meditation/controlador_meditaciones.h"
#include "screens/meditation/reproductor_meditacion.h"

using namespace platform;

namespace {

class ReproductorDiario : public PanelesMeditacion {
protected:
    // The first theme's first meditation lasts 100 s.
    void SetUp() override {
        PanelesMeditacion::SetUp();
        Descargado(Catalogo()[0], 100000);
    }
    // A fresh screen, up to the player of the first meditation, ready.
    void AbrirReproductor() {
        Abrir();
        AbrirTema(0);
        Tocar("PanelMeditaciones/BtnAccion");
        Deslizar();
    }
    void Segundos(float s) { tb.step(int(s / tb.frame_time + 0.5f)); }
};

struct Caso {
    const char* nombre;
    std::function<void()> escuchar;
    int segundos;  // what the journal keeps; 0: nothing
};

TEST_F(ReproductorDiario, RecordsTheTimeHeardWhenStoppedOrEndedAfterAMinute) {
    auto play = [this]() { Tocar("Reproductor/BtnPlay"); };
    auto cerrar = [this]() {
        Tocar("Reproductor/BtnCerrar");
        Deslizar();
    };
    const Caso casos[] = {
        {"played 70 s and stopped",
         [&] {
             play();
             Segundos(70);
             cerrar();
         },
         70},
        {"a pause is not heard",
         [&] {
             play();
             Segundos(40);
             play();
             Segundos(120);
             play();
             Segundos(25);
             cerrar();
         },
         65},
        {"a skip forward is not heard",
         [&] {
             play();
             Segundos(50);
             Tocar("Reproductor/BtnAdelante15");
             Segundos(20);
             cerrar();
         },
         70},
        {"under a minute is no session",
         [&] {
             play();
             Segundos(55);
             cerrar();
         },
         0},
        {"played to its end",
         [&] {
             play();
             Segundos(103);
         },
         100},
    };
    int hora = 8;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Each case on a fresh player, and at an hour of its own: the same
        // end twice would be one session.
        tb.clock.current = {2026, 3, 14, hora++, 0, 0};
        const int antes = tb.sessions.totals(0, 0).sessions;
        AbrirReproductor();
        c.escuchar();
        const auto ultima = tb.sessions.latest(1);
        if (c.segundos == 0) {
            EXPECT_EQ(tb.sessions.totals(0, 0).sessions, antes);
            continue;
        }
        EXPECT_EQ(tb.sessions.totals(0, 0).sessions, antes + 1);
        ASSERT_EQ(ultima.size(), 1u);
        EXPECT_EQ(ultima[0].title, Catalogo()[0].titulo);
        EXPECT_NEAR(ultima[0].seconds, c.segundos, 1);
        EXPECT_EQ(ultima[0].ended, tb.clock.current);
    }
}

}  // namespace
