/*
 * Turns practice sessions into journal figures without holding any data here: each call fetches
 * the session log from the platform services again. Sessions enter through RegistrarSesion, and
 * the queries read them back as sums, streaks, days of a month or recent entries. With no log
 * available, recording returns false and queries return empty or zero results. The streak option
 * takes a separate path, through the preference store.
 */
#include "state/diario_practica.h"

#include <algorithm>
#include <chrono>

#include "platform/log.h"
#include "platform/preference_store.h"
#include "platform/services.h"
#include "platform/session_log.h"

namespace {

constexpr const char* kClaveMostrarRachas = "Diario_MostrarRachas";

platform::SessionLog* Registro() { return platform::services().sessions; }

platform::DateTime Ahora() {
    platform::Clock* reloj = platform::services().clock;
    return reloj ? reloj->now() : platform::DateTime{};
}

// Whole minutes, rounded down: 119 s gives 1. Callers pass a finished sum, so two sessions of 90 s
// show as 3 minutes, not 2.
int Minutos(std::int64_t segundos) { return int(segundos / 60); }

}  // namespace

bool DiarioPractica::RegistrarSesion(const std::string& tituloTema, int segundosEscuchados,
                                     const platform::DateTime& fin) {
    if (segundosEscuchados < kSegundosMinimos) return false;
    platform::SessionLog* registro = Registro();
    if (!registro) return false;
    const bool registrada = registro->add({tituloTema, segundosEscuchados, fin});
    if (registrada) platform::log("Diario: " + std::to_string(segundosEscuchados) + " s de " + tituloTema);
    return registrada;
}

ResumenPractica DiarioPractica::ObtenerResumen() { return ObtenerResumen(Ahora()); }

ResumenPractica DiarioPractica::ObtenerResumen(const platform::DateTime& ahora) {
    ResumenPractica r;
    platform::SessionLog* registro = Registro();
    if (!registro) return r;
    const int hoy = platform::day_number(ahora);
    // Weeks start on Monday; weekday() counts from Sunday.
    const int lunes = hoy - (ahora.weekday() + 6) % 7;
    // Going back (weekday + 6) % 7 days gives 0 on a Monday and 6 on a Sunday, so the week never
    // starts after today.
    const platform::SessionTotals t = registro->totals(hoy, lunes);
    r.minutosHoy = Minutos(t.today);
    r.minutosSemana = Minutos(t.week);
    r.minutosTotal = Minutos(t.all);
    r.sesiones = t.sessions;
    for (const platform::DayRun& racha : registro->runs()) {
        // Both ends of a run count, hence the + 1: days 10 to 14 make 5.
        r.rachaMasLarga = std::max(r.rachaMasLarga, racha.last - racha.first + 1);
        // The run through today, or through yesterday while today has none
        // yet; days past today (a clock set back) do not lengthen it.
        if (racha.first <= hoy && racha.last >= hoy - 1) r.rachaActual = std::min(racha.last, hoy) - racha.first + 1;
    }
    return r;
}

std::vector<int> DiarioPractica::ObtenerDiasConPractica(int anio, int mes) {
    std::vector<int> dias;
    platform::SessionLog* registro = Registro();
    if (!registro) return dias;
    using namespace std::chrono;
    const year_month ym{year{anio}, month{unsigned(mes)}};
    const int primero = int(sys_days{ym / 1}.time_since_epoch().count());
    const int ultimo = int(sys_days{ym / last}.time_since_epoch().count());
    // Day numbers count from 1970-01-01, so subtracting the month's first day and adding 1 gives
    // the day of the month.
    for (int d : registro->days_between(primero, ultimo)) dias.push_back(d - primero + 1);
    return dias;
}

std::vector<SesionPractica> DiarioPractica::ObtenerUltimasSesiones(int cantidad) {
    std::vector<SesionPractica> sesiones;
    platform::SessionLog* registro = Registro();
    if (!registro || cantidad <= 0) return sesiones;
    for (auto& s : registro->latest(cantidad)) sesiones.push_back({std::move(s.title), s.seconds, s.ended});
    return sesiones;
}

// Only a stored 1 reads as true.
bool DiarioPractica::mostrarRachas() { return platform::preferences().get_int(kClaveMostrarRachas, 1) == 1; }

void DiarioPractica::setMostrarRachas(bool valor) {
    platform::PreferenceStore& prefs = platform::preferences();
    prefs.set_int(kClaveMostrarRachas, valor ? 1 : 0);
    prefs.save();
}
