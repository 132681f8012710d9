#pragma once

#include <string>
#include <vector>

#include "platform/clock.h"

// What the journal shows at a given moment.
struct ResumenPractica {
    int minutosHoy = 0;
    int minutosSemana = 0;  // from Monday to today
    int minutosTotal = 0;
    int sesiones = 0;
    // In days; a day without practice breaks a streak, and today's streak
    // still stands while yesterday was a day of practice.
    int rachaActual = 0;
    int rachaMasLarga = 0;
};

struct SesionPractica {
    std::string tituloTema;
    int segundos = 0;
    platform::DateTime fin;
};

// The practice journal: every meditation listened to for at least a minute,
// from the player or the unguided timer. The sessions are kept by the
// platform's session log (a table beside the preferences), which also makes
// the sums; a day is the local calendar day on which a session ended.
class DiarioPractica {
public:
    DiarioPractica() = delete;

    // Shorter than this, a session is not recorded.
    static constexpr int kSegundosMinimos = 60;
    // Records a session that ended (or was stopped) at `fin` after
    // `segundosEscuchados` really heard (not paused, not skipped over). True
    // when it was recorded; the same session twice is recorded once.
    static bool RegistrarSesion(const std::string& tituloTema, int segundosEscuchados, const platform::DateTime& fin);

    // The sums and streaks as of `ahora` (by default the clock's now). A
    // session dated after `ahora` (the clock was set back) counts in the
    // totals and the longest streak only.
    static ResumenPractica ObtenerResumen();
    static ResumenPractica ObtenerResumen(const platform::DateTime& ahora);
    // The days of that month (1 to 31) with any practice, in order.
    static std::vector<int> ObtenerDiasConPractica(int anio, int mes);
    // The last sessions recorded, newest first.
    static std::vector<SesionPractica> ObtenerUltimasSesiones(int cantidad);

    // Whether the journal shows the streaks (an option; shown by default).
    static bool mostrarRachas();
    static void setMostrarRachas(bool valor);
};
