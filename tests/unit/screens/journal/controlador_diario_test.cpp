/*
 * Records practice sessions, loads the journal screen on the testing backend and reads texts and
 * visibility back from its nodes by path. Sessions and the streak option go in through static
 * calls, so the screen tests set them first and call abrir() afterwards, which loads the screen
 * and runs one step. The last test needs no screen: it calls the controller's static text
 * functions with fixed dates and minutes.
 */
#include "screens/journal/controlador_diario.h"

#include <gtest/gtest.h>

#include <string>

#include "app/pantallas.h"
#include "platform/engine/engine.h"
#include "platform/engine/image.h"
#include "platform/engine/node.h"
#include "platform/engine/text.h"
#include "platform/testing/test_backend.h"
#include "state/datos_juego.h"
#include "state/diario_practica.h"

using namespace platform;
using platform::testing::TestBackend;

namespace {

// The journal screen on the testing backend; "now" is Saturday 14 March
// 2026 at 10:00.
class Diario : public ::testing::Test {
protected:
    void SetUp() override {
        DatosJuego::ReiniciarCache();
        RegistrarPantallas(tb.engine);
    }
    // Call it once the sessions and options are set, so that the screen opens on them. A failed
    // ASSERT leaves only this helper, and the calling test goes on.
    void abrir() {
        tb.engine.load_screen("Diario");
        tb.step();
        c = tb.engine.find("Diario")->get<ControladorDiario>();
        ASSERT_NE(c, nullptr);
    }
    // Paths are relative to the "Diario" root. A missing node is recorded as a failure and the
    // screen root stands in for it, since a reference has to be returned.
    Node& nodo(const std::string& ruta) {
        Node* n = tb.engine.find("Diario/" + ruta);
        if (!n) ADD_FAILURE() << "no node " << ruta;
        return n ? *n : tb.engine.screen_root();
    }
    std::string texto(const std::string& ruta) { return nodo(ruta).get<Text>()->content; }
    bool visible(const std::string& ruta) { return nodo(ruta).active_in_hierarchy(); }
    bool marcado(int celda) { return visible("Calendario/Dias/Dia" + std::to_string(celda) + "/Marca"); }

    TestBackend tb;
    ControladorDiario* c = nullptr;
};

TEST_F(Diario, ShowsTheSumsTheStreaksTheMonthAndTheLastSessions) {
    // The February session is recorded last although it is the oldest, which tells recording order
    // from date order in the list below.
    DiarioPractica::RegistrarSesion("Calma interior", 600, {2026, 3, 12, 8, 0, 0});
    DiarioPractica::RegistrarSesion("Gratitud", 95, {2026, 3, 13, 21, 30, 0});
    DiarioPractica::RegistrarSesion("Respiración consciente", 4000, {2026, 3, 14, 7, 5, 0});
    DiarioPractica::RegistrarSesion("Gratitud", 300, {2026, 2, 27, 9, 0, 0});
    abrir();
    // 4000 s is 66 min 40 s; the odd seconds are dropped.
    EXPECT_EQ(texto("Resumen/Hoy/Valor"), "1 h 06 min");
    // 600 + 95 + 4000 = 4695 s, which is 78 min. Seconds are added before rounding down: rounding
    // each session first would give 10 + 1 + 66 = 77.
    EXPECT_EQ(texto("Resumen/Semana/Valor"), "1 h 18 min");
    EXPECT_EQ(texto("Resumen/Total/Valor"), "1 h 23 min");
    EXPECT_EQ(texto("Resumen/Sesiones/Valor"), "4");
    // 12, 13 and 14 March are three days running; 27 February stands alone.
    EXPECT_EQ(texto("Resumen/Rachas/Actual/Valor"), "3 días");
    EXPECT_EQ(texto("Resumen/Rachas/MasLarga/Valor"), "3 días");

    // March 2026 starts on a Sunday: the 1st is the seventh cell.
    EXPECT_EQ(texto("Calendario/Mes"), "Marzo de 2026");
    EXPECT_EQ(texto("Calendario/Dias/Dia5/Numero"), "");
    EXPECT_EQ(texto("Calendario/Dias/Dia6/Numero"), "1");
    // Day d of March sits in cell d + 5, so 12 to 14 March are cells 17 to 19.
    for (int celda = 0; celda < ControladorDiario::kCeldas; ++celda)
        EXPECT_EQ(marcado(celda), celda >= 17 && celda <= 19) << celda;
    EXPECT_FALSE(visible("Calendario/BtnMesSiguiente")) << "nothing lies ahead of this month";

    // The list goes back from the last session recorded, not the latest by date, so 27 February
    // comes before today.
    EXPECT_EQ(texto("Ultimas/Sesion0/Tema"), "Gratitud");
    EXPECT_EQ(texto("Ultimas/Sesion0/Cuando"), "27 feb, 09:00");
    EXPECT_EQ(texto("Ultimas/Sesion1/Tema"), "Respiración consciente");
    EXPECT_EQ(texto("Ultimas/Sesion1/Cuando"), "Hoy, 07:05");
    EXPECT_EQ(texto("Ultimas/Sesion1/Duracion"), "1 h 06 min");
    EXPECT_EQ(texto("Ultimas/Sesion2/Cuando"), "Ayer, 21:30");
    EXPECT_TRUE(visible("Ultimas/Sesion3"));
    EXPECT_FALSE(visible("Ultimas/Sesion4"));
    EXPECT_FALSE(visible("Ultimas/SinSesiones"));

    // The month before, and back.
    ASSERT_TRUE(tb.tap("Diario/Calendario/BtnMesAnterior"));
    EXPECT_EQ(texto("Calendario/Mes"), "Febrero de 2026");
    // February 2026 starts on a Sunday too; the 27th is cell 32.
    for (int celda = 0; celda < ControladorDiario::kCeldas; ++celda) EXPECT_EQ(marcado(celda), celda == 32) << celda;
    ASSERT_TRUE(tb.tap("Diario/Calendario/BtnMesSiguiente"));
    EXPECT_EQ(texto("Calendario/Mes"), "Marzo de 2026");
}

TEST_F(Diario, AnEmptyJournalSaysSo) {
    abrir();
    EXPECT_EQ(texto("Resumen/Hoy/Valor"), "0 min");
    EXPECT_EQ(texto("Resumen/Rachas/Actual/Valor"), "0 días");
    EXPECT_TRUE(visible("Ultimas/SinSesiones"));
    EXPECT_FALSE(visible("Ultimas/Sesion0"));
    for (int celda = 0; celda < ControladorDiario::kCeldas; ++celda) EXPECT_FALSE(marcado(celda));
}

TEST_F(Diario, TheOptionHidesTheStreaksAndTheSessionsTakeTheRow) {
    DiarioPractica::RegistrarSesion("Calma", 120, {2026, 3, 14, 8, 0, 0});
    DiarioPractica::setMostrarRachas(false);
    abrir();
    EXPECT_FALSE(visible("Resumen/Rachas"));
    // With the streaks gone, the sessions box is as wide as the whole summary.
    EXPECT_EQ(nodo("Resumen/Sesiones").size().x, nodo("Resumen").size().x);
    EXPECT_EQ(texto("Resumen/Sesiones/Valor"), "1");
}

TEST(DiarioTextos, MinutesDaysAndWhenReadAsSpanish) {
    EXPECT_EQ(ControladorDiario::TextoMinutos(0), "0 min");
    EXPECT_EQ(ControladorDiario::TextoMinutos(59), "59 min");
    EXPECT_EQ(ControladorDiario::TextoMinutos(60), "1 h 00 min");
    EXPECT_EQ(ControladorDiario::TextoMinutos(599), "9 h 59 min");
    // 6000 minutes is exactly 100 hours, and at this size the minutes are left out.
    EXPECT_EQ(ControladorDiario::TextoMinutos(6000), "100 h");
    EXPECT_EQ(ControladorDiario::TextoDias(1), "1 día");
    EXPECT_EQ(ControladorDiario::TextoDias(2), "2 días");
    const DateTime ahora{2026, 1, 2, 10, 0, 0};
    EXPECT_EQ(ControladorDiario::TextoCuando({2026, 1, 2, 0, 0, 0}, ahora), "Hoy, 00:00");
    // The calendar day decides, not the hours gone by: this is only ten hours and a second before
    // `ahora`.
    EXPECT_EQ(ControladorDiario::TextoCuando({2026, 1, 1, 23, 59, 59}, ahora), "Ayer, 23:59");
    // The year is written only when it differs from that of `ahora`; compare the January date
    // below.
    EXPECT_EQ(ControladorDiario::TextoCuando({2025, 12, 31, 8, 4, 0}, ahora), "31 dic 2025, 08:04");
    EXPECT_EQ(ControladorDiario::TextoCuando({2026, 1, 2, 9, 0, 0}, {2026, 2, 9, 0, 0, 0}), "2 ene, 09:00");
}

}  // namespace
