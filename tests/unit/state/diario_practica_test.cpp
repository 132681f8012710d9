/*
 * Checks the practice diary through its static functions: sessions are recorded with a topic, a
 * length in seconds and an end time, and the summary, the list of latest sessions and the calendar
 * are then derived from what was stored. The end time decides the day a session belongs to, while
 * the backend's clock decides which day is today. Each test, and each row of the summary table,
 * makes its own TestBackend before recording, so sessions never add up across cases.
 */
#include "state/diario_practica.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/test_backend.h"

using platform::DateTime;
using platform::testing::TestBackend;

namespace {

struct Sesion {
    const char* tema;
    int segundos;
    DateTime fin;
};

// The expected numbers follow the order of the fields: minutes today, this week and in all, then
// sessions counted, current streak and longest streak.
struct Caso {
    const char* nombre;
    std::vector<Sesion> sesiones;  // recorded in this order
    DateTime ahora;
    int minutosHoy, minutosSemana, minutosTotal, sesionesContadas, rachaActual, rachaMasLarga;
};

// 14 March 2026 is a Saturday; its week began on Monday the 9th.
constexpr DateTime kSabado{2026, 3, 14, 10, 0, 0};

// The time defaults to nine in the morning, which is before kSabado's ten o'clock, so a session on
// the 14th without an hour is already in the past.
DateTime Dia(int y, int m, int d, int h = 9, int min = 0, int s = 0) { return {y, m, d, h, min, s}; }

// The rules a day of practice and a streak follow, each against the sums the
// store makes of the same sessions.
TEST(DiarioPractica, CountsMinutesSessionsAndStreaksByTheLocalDayOfTheEnd) {
    // Minutes are whole ones: 60 + 90 + 600 s is 750 s and shows as 12. In the last but one row
    // the session of Sunday the 15th lies in the current week but ahead of the clock, so the week
    // has 2 minutes and the total 3; the current streak is 2 (13th and 14th) while the longest,
    // which ignores the clock, is 3.
    const Caso casos[] = {
        {"nothing yet", {}, kSabado, 0, 0, 0, 0, 0, 0},
        {"under a minute is no session", {{"Calma", 59, Dia(2026, 3, 14)}}, kSabado, 0, 0, 0, 0, 0, 0},
        {"a minute is one", {{"Calma", 60, Dia(2026, 3, 14)}}, kSabado, 1, 1, 1, 1, 1, 1},
        {"midnight parts two days",
         {{"Calma", 120, Dia(2026, 3, 13, 23, 59, 59)}, {"Calma", 180, Dia(2026, 3, 14, 0, 0, 0)}},
         kSabado, 3, 5, 5, 2, 2, 2},
        {"several sessions make one day of the streak",
         {{"A", 60, Dia(2026, 3, 14, 7)}, {"B", 90, Dia(2026, 3, 14, 8)}, {"C", 600, Dia(2026, 3, 14, 9)}},
         kSabado, 12, 12, 12, 3, 1, 1},
        {"a missed day breaks the streak",
         {{"A", 60, Dia(2026, 3, 10)}, {"A", 60, Dia(2026, 3, 11)}, {"A", 60, Dia(2026, 3, 13)},
          {"A", 60, Dia(2026, 3, 14)}},
         kSabado, 1, 4, 4, 4, 2, 2},
        {"yesterday's streak stands until today ends",
         {{"A", 60, Dia(2026, 3, 12)}, {"A", 60, Dia(2026, 3, 13)}}, kSabado, 0, 2, 2, 2, 2, 2},
        {"two days without ends it",
         {{"A", 60, Dia(2026, 3, 11)}, {"A", 60, Dia(2026, 3, 12)}}, kSabado, 0, 2, 2, 2, 0, 2},
        {"the week starts on Monday",
         {{"A", 300, Dia(2026, 3, 8, 23, 30)}, {"A", 120, Dia(2026, 3, 9, 0, 10)}}, kSabado, 0, 2, 7, 2, 0, 2},
        {"a streak runs over the new year",
         {{"A", 60, Dia(2025, 12, 30)}, {"A", 60, Dia(2025, 12, 31)}, {"A", 60, Dia(2026, 1, 1)}},
         Dia(2026, 1, 1, 20), 1, 3, 3, 3, 3, 3},
        {"the clock set back: what lies ahead counts in all only",
         {{"A", 600, Dia(2026, 3, 20)}, {"A", 600, Dia(2026, 3, 21)}, {"A", 120, Dia(2026, 3, 14, 9)}},
         kSabado, 2, 2, 22, 3, 1, 2},
        {"the clock set back into a streak does not lengthen it",
         {{"A", 60, Dia(2026, 3, 13)}, {"A", 60, Dia(2026, 3, 15)}, {"A", 60, Dia(2026, 3, 14, 8)}},
         kSabado, 1, 2, 3, 3, 2, 3},
        {"the same session twice is one",
         {{"A", 300, Dia(2026, 3, 14, 8)}, {"A", 300, Dia(2026, 3, 14, 8)}}, kSabado, 5, 5, 5, 1, 1, 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        TestBackend tb;
        // Has to be set before the summary is asked for, since today, the current week and the
        // current streak are measured from this clock.
        tb.clock.current = c.ahora;
        for (const Sesion& s : c.sesiones) DiarioPractica::RegistrarSesion(s.tema, s.segundos, s.fin);
        const ResumenPractica r = DiarioPractica::ObtenerResumen();
        EXPECT_EQ(r.minutosHoy, c.minutosHoy);
        EXPECT_EQ(r.minutosSemana, c.minutosSemana);
        EXPECT_EQ(r.minutosTotal, c.minutosTotal);
        EXPECT_EQ(r.sesiones, c.sesionesContadas);
        EXPECT_EQ(r.rachaActual, c.rachaActual);
        EXPECT_EQ(r.rachaMasLarga, c.rachaMasLarga);
    }
}

TEST(DiarioPractica, TheLastSessionsComeNewestFirstInTheOrderTheyWereRecorded) {
    TestBackend tb;
    DiarioPractica::RegistrarSesion("Calma interior", 300, Dia(2026, 3, 20, 8));
    DiarioPractica::RegistrarSesion("Gratitud", 90, Dia(2026, 3, 21, 8));
    // Recorded last, dated first: the clock had been set back.
    DiarioPractica::RegistrarSesion("Sueño reparador", 75, Dia(2026, 3, 14, 22, 5));
    // Three sessions are stored and two requested, so the oldest recorded one drops out. Sorting
    // by end time would instead have dropped "Sueño reparador", dated the 14th.
    const auto ultimas = DiarioPractica::ObtenerUltimasSesiones(2);
    // An ASSERT, because the lines below index the vector and would read past its end if it were
    // shorter.
    ASSERT_EQ(ultimas.size(), 2u);
    EXPECT_EQ(ultimas[0].tituloTema, "Sueño reparador");
    EXPECT_EQ(ultimas[0].segundos, 75);
    EXPECT_EQ(ultimas[0].fin, Dia(2026, 3, 14, 22, 5));
    EXPECT_EQ(ultimas[1].tituloTema, "Gratitud");
}

TEST(DiarioPractica, TheCalendarMarksTheDaysOfItsMonthOnly) {
    TestBackend tb;
    // The dates sit on both edges of March, from the last second of 28 February to 1 April, and 1
    // March appears twice.
    for (DateTime d : {Dia(2026, 2, 28, 23, 59, 59), Dia(2026, 3, 1, 0, 0, 0), Dia(2026, 3, 1, 12), Dia(2026, 3, 17),
                       Dia(2026, 3, 31, 23), Dia(2026, 4, 1)})
        DiarioPractica::RegistrarSesion("A", 60, d);
    // Months count from 1, the days come in ascending order, and the two sessions of 1 March give
    // a single entry.
    EXPECT_EQ(DiarioPractica::ObtenerDiasConPractica(2026, 3), (std::vector<int>{1, 17, 31}));
    EXPECT_EQ(DiarioPractica::ObtenerDiasConPractica(2026, 2), (std::vector<int>{28}));
    EXPECT_TRUE(DiarioPractica::ObtenerDiasConPractica(2026, 5).empty());
}

TEST(DiarioPractica, StreaksAreShownUntilTheOptionHidesThem) {
    TestBackend tb;
    EXPECT_TRUE(DiarioPractica::mostrarRachas());
    DiarioPractica::setMostrarRachas(false);
    EXPECT_FALSE(DiarioPractica::mostrarRachas());
    // With -1 as the fallback, a 0 proves that the choice was really written and is not just a
    // missing key.
    EXPECT_EQ(tb.preferences.get_int("Diario_MostrarRachas", -1), 0);
    DiarioPractica::setMostrarRachas(true);
    EXPECT_TRUE(DiarioPractica::mostrarRachas());
}

}  // namespace
