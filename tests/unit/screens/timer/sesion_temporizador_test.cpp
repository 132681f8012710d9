// The time of a sitting, on a clock the test hands in: which bells ring
// when, and what a pause, an open end or a long silence of the caller do.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "screens/timer/sesion_temporizador.h"

namespace {

using Campana = SesionTemporizador::Campana;
using Estado = SesionTemporizador::Estado;
// Being far from zero, it exposes any sum that uses the clock's reading as if it were the time
// sat.
constexpr double kInicio = 5000;  // any reading of the clock

std::string Nombres(const std::vector<Campana>& campanas) {
    std::string s;
    for (Campana c : campanas) s += c == Campana::Inicio ? "I" : c == Campana::Intervalo ? "i" : "F";
    return s;
}

// Asks for the bells once a second of sitting, as a slow frame loop would,
// and notes at which second each rang.
std::vector<std::pair<int, std::string>> Campanas(AjustesTemporizador a, int segundos) {
    SesionTemporizador s(a);
    s.Empezar(kInicio);
    std::vector<std::pair<int, std::string>> sonadas;
    // Second 0 is asked for too, yet the tables expect no "I": Avanzar() does not hand out the
    // start bell. The loop also runs on past the end, so an end bell that rang twice would be
    // listed twice.
    for (int t = 0; t <= segundos; ++t)
        if (std::string n = Nombres(s.Avanzar(kInicio + t)); !n.empty()) sonadas.push_back({t, n});
    return sonadas;
}

TEST(SesionTemporizador, RingsEachIntervalAndTheEndOnce) {
    using Sonadas = std::vector<std::pair<int, std::string>>;
    struct Caso {
        const char* que;
        AjustesTemporizador ajustes;
        Sonadas esperadas;
    };
    // The settings go by position: minutes first, then whether the sitting is open, and the
    // interval in minutes last. Lengths are held between 5 and 60 minutes, so 1 ends at 300
    // seconds and 90 at 3600.
    const Caso casos[] = {
        {"10 min, no bells between", {10, false, false, 0}, {{600, "F"}}},
        {"15 min every 5: the bell at 15 is the end's", {15, false, false, 5}, {{300, "i"}, {600, "i"}, {900, "F"}}},
        {"12 min every 5", {12, false, true, 5}, {{300, "i"}, {600, "i"}, {720, "F"}}},
        {"5 min every 10: none between", {5, false, false, 10}, {{300, "F"}}},
        {"open every 15, for an hour: no end", {10, true, false, 15}, {{900, "i"}, {1800, "i"}, {2700, "i"}, {3600, "i"}}},
        {"open, no bells", {10, true, false, 0}, {}},
        {"below the shortest is the shortest", {1, false, false, 0}, {{300, "F"}}},
        {"above the longest is the longest", {90, false, false, 15}, {{900, "i"}, {1800, "i"}, {2700, "i"}, {3600, "F"}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        // 3601 seconds take in the bell at one hour and a second beyond it.
        EXPECT_EQ(Campanas(c.ajustes, 3601), c.esperadas);
    }
}

TEST(SesionTemporizador, ThePausesDoNotCountAsTimeSat) {
    SesionTemporizador s({5, false, false, 0});
    s.Empezar(kInicio);
    s.Pausar(kInicio + 100);
    EXPECT_EQ(s.EstadoActual(), Estado::Pausada);
    EXPECT_TRUE(s.Avanzar(kInicio + 1000).empty()) << "a paused sitting rings nothing";
    EXPECT_DOUBLE_EQ(s.Transcurrido(kInicio + 1000), 100);
    s.Seguir(kInicio + 1000);
    // 100 seconds before the pause and 150 since the resume at 1000 make 250 of 300, so 50 are
    // left. The end therefore falls at 1200, not at 300.
    EXPECT_DOUBLE_EQ(s.Restante(kInicio + 1150), 50);
    EXPECT_TRUE(s.Avanzar(kInicio + 1199).empty());
    EXPECT_EQ(Nombres(s.Avanzar(kInicio + 1200)), "F");
    EXPECT_EQ(s.EstadoActual(), Estado::Terminada);
    EXPECT_EQ(s.SegundosSentados(), 300);
    EXPECT_TRUE(s.Avanzar(kInicio + 5000).empty()) << "the end rings once";
}

TEST(SesionTemporizador, AfterALongSilenceTheMissedIntervalsRingOnceAndTheEndAlone) {
    SesionTemporizador a({30, false, false, 5});
    a.Empezar(kInicio);
    EXPECT_EQ(Nombres(a.Avanzar(kInicio + 17 * 60)), "i") << "three intervals missed, one bell";
    // The late bell at minute 17 does not shift the ones after it. They stay on multiples of 5
    // from the start, so the next comes at 20 rather than 22.
    EXPECT_TRUE(a.Avanzar(kInicio + 19 * 60).empty());
    EXPECT_EQ(Nombres(a.Avanzar(kInicio + 20 * 60)), "i");

    SesionTemporizador b({30, false, false, 5});
    b.Empezar(kInicio);
    // The end silences the interval bells missed along with it, and the time sat is capped at 1800
    // seconds although the clock moved 10800.
    EXPECT_EQ(Nombres(b.Avanzar(kInicio + 3 * 3600)), "F") << "the computer slept through the end";
    EXPECT_EQ(b.SegundosSentados(), 30 * 60) << "a timed sitting is never longer than its length";
}

TEST(SesionTemporizador, StoppingKeepsTheSecondsSat) {
    SesionTemporizador abierta({5, true, false, 0});
    abierta.Empezar(kInicio);
    // An open sitting ignores its 5 minutes and gives 0 for both length and time left, so a 0 from
    // Restante() does not by itself mean it has ended.
    EXPECT_DOUBLE_EQ(abierta.Duracion(), 0);
    EXPECT_DOUBLE_EQ(abierta.Restante(kInicio + 10), 0);
    abierta.Detener(kInicio + 4000.7);
    EXPECT_EQ(abierta.EstadoActual(), Estado::Terminada);
    // The whole seconds are cut, not rounded: 4000.7 gives 4000, while Transcurrido() keeps the
    // fraction.
    EXPECT_EQ(abierta.SegundosSentados(), 4000);
    EXPECT_DOUBLE_EQ(abierta.Transcurrido(kInicio + 9000), 4000.7) << "stopped, the clock no longer counts";

    SesionTemporizador lista({5, false, false, 0});
    lista.Detener(kInicio);
    EXPECT_EQ(lista.EstadoActual(), Estado::Lista) << "nothing to stop before it starts";
    EXPECT_TRUE(lista.Avanzar(kInicio + 999).empty());
}

}  // namespace
