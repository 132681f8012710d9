/*
 * Fills the journal's labels, calendar cells and session rows from the practice data. start()
 * reads the clock once into ahora_, and the summary, the calendar and the session list all measure
 * "today" against that one reading, so it has to be set before any of them is drawn. The month
 * buttons change only anio and mes and redraw the calendar; the summary and the list stay as they
 * were. The static text helpers depend on their arguments alone.
 */
#include "screens/journal/controlador_diario.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "platform/engine/engine.h"
#include "platform/engine/image.h"
#include "platform/engine/node.h"
#include "platform/engine/text.h"
#include "platform/services.h"
#include "platform/session_log.h"
#include "state/diario_practica.h"

namespace {

const char* const kMeses[] = {"Enero", "Febrero", "Marzo",      "Abril",   "Mayo",      "Junio",
                              "Julio", "Agosto",  "Septiembre", "Octubre", "Noviembre", "Diciembre"};
const char* const kMesesCortos[] = {"ene", "feb", "mar", "abr", "may", "jun",
                                    "jul", "ago", "sept", "oct", "nov", "dic"};

std::string DosCifras(int n) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", n);
    return buf;
}

}  // namespace

std::string ControladorDiario::TextoDias(int dias) { return std::to_string(dias) + (dias == 1 ? " día" : " días"); }

// Division drops the remainder: 599 gives "9 h 59 min", while 600 and 659 both give "10 h".
std::string ControladorDiario::TextoMinutos(int minutos) {
    if (minutos < 60) return std::to_string(minutos) + " min";
    // Past ten hours the minutes would not fit beside them.
    if (minutos >= 600) return std::to_string(minutos / 60) + " h";
    return std::to_string(minutos / 60) + " h " + DosCifras(minutos % 60) + " min";
}

std::string ControladorDiario::NombreMes(int a, int m) {
    // The clamp keeps the table index within 0 to 11 even for a month outside 1 to 12.
    return std::string(kMeses[std::clamp(m, 1, 12) - 1]) + " de " + std::to_string(a);
}

std::string ControladorDiario::TextoCuando(const platform::DateTime& fin, const platform::DateTime& ahora) {
    // Calendar days are compared, not spans of 24 hours: a session that ended at 23:50 reads
    // "Ayer" at 00:10. A day later than `ahora` gives a negative difference and falls through to
    // the written date.
    const int dias = platform::day_number(ahora) - platform::day_number(fin);
    const std::string hora = DosCifras(fin.hour) + ":" + DosCifras(fin.minute);
    if (dias == 0) return "Hoy, " + hora;
    if (dias == 1) return "Ayer, " + hora;
    std::string fecha = std::to_string(fin.day) + " " + kMesesCortos[std::clamp(fin.month, 1, 12) - 1];
    if (fin.year != ahora.year) fecha += " " + std::to_string(fin.year);
    return fecha + ", " + hora;
}

void ControladorDiario::start() {
    platform::Clock* reloj = platform::services().clock;
    // Without a clock a default DateTime stands in, and the rest of the screen is still filled.
    ahora_ = reloj ? reloj->now() : platform::DateTime{};
    anio = ahora_.year;
    mes = ahora_.month;
    MostrarResumen();
    MostrarMes();
    MostrarUltimas();
}

void ControladorDiario::MostrarResumen() {
    const ResumenPractica r = DiarioPractica::ObtenerResumen(ahora_);
    if (txtHoy) txtHoy->content = TextoMinutos(r.minutosHoy);
    if (txtSemana) txtSemana->content = TextoMinutos(r.minutosSemana);
    if (txtTotal) txtTotal->content = TextoMinutos(r.minutosTotal);
    if (txtSesiones) txtSesiones->content = std::to_string(r.sesiones);
    if (txtRachaActual) txtRachaActual->content = TextoDias(r.rachaActual);
    if (txtRachaMasLarga) txtRachaMasLarga->content = TextoDias(r.rachaMasLarga);
    const bool rachas = DiarioPractica::mostrarRachas();
    if (tarjetaRachas) tarjetaRachas->set_active(rachas);
    // With the streaks hidden, the sessions' card is widened to the full row and its offset
    // cleared, since it was placed for the first of three columns. Nothing here restores the
    // narrow size.
    if (tarjetaSesiones && !rachas) {
        tarjetaSesiones->rect.size_delta.x = anchoFila;
        tarjetaSesiones->rect.anchored_position.x = 0;
    }
}

void ControladorDiario::MostrarMes() {
    using namespace std::chrono;
    const year_month ym{year{anio}, month{unsigned(mes)}};
    // The calendar library finds the month's last day, leap years included: 29 for February 2028.
    const int enMes = int(unsigned((ym / last).day()));
    // Monday first: the cells before the 1st stay empty.
    const int hueco = int((weekday{sys_days{ym / 1}}.c_encoding() + 6) % 7);
    // Slot 0 is spare so that a day number is its own index; the clamp below keeps each write
    // inside the array.
    std::array<bool, 32> practica{};
    for (int d : DiarioPractica::ObtenerDiasConPractica(anio, mes)) practica[size_t(std::clamp(d, 0, 31))] = true;
    const bool esteMes = anio == ahora_.year && mes == ahora_.month;
    for (int i = 0; i < kCeldas; ++i) {
        // When the 1st is a Friday, hueco is 4: cell 4 gives day 1 and cell 0 gives -3, which is
        // left blank. The longest case, 6 empty cells and 31 days, needs 37 of the 42.
        const int dia = i - hueco + 1;
        const bool valido = dia >= 1 && dia <= enMes;
        if (platform::Text* t = diasCalendario[size_t(i)]) {
            t->content = valido ? std::to_string(dia) : "";
            t->bold = valido && esteMes && dia == ahora_.day;
            // `valido` is tested first because `dia` can run from -5 to 42, beyond what `practica`
            // can be indexed with. A practised day takes its colour even when it is today, which
            // then stands out only by its bold type.
            t->color = !valido               ? colorDia
                       : practica[size_t(dia)] ? colorDiaPractica
                       : (t->bold ? colorHoy : colorDia);
        }
        if (platform::Image* m = marcasCalendario[size_t(i)]) m->node().set_active(valido && practica[size_t(dia)]);
    }
    if (txtMes) txtMes->content = NombreMes(anio, mes);
    // Nothing is kept ahead of this month.
    if (btnMesSiguiente) btnMesSiguiente->set_active(!esteMes);
    platform::engine().request_redraw();
}

void ControladorDiario::MostrarUltimas() {
    const auto sesiones = DiarioPractica::ObtenerUltimasSesiones(kUltimas);
    for (int i = 0; i < kUltimas; ++i) {
        FilaSesion& f = filasSesiones[size_t(i)];
        // With fewer sessions than rows, the spare rows are hidden and skipped before the list is
        // indexed.
        const bool hay = i < int(sesiones.size());
        if (f.fila) f.fila->set_active(hay);
        if (!hay) continue;
        const SesionPractica& s = sesiones[size_t(i)];
        if (f.titulo) f.titulo->content = s.tituloTema;
        if (f.cuando) f.cuando->content = TextoCuando(s.fin, ahora_);
        // Whole minutes only: 119 seconds shows as "1 min".
        if (f.duracion) f.duracion->content = TextoMinutos(s.segundos / 60);
    }
    if (sinSesiones) sinSesiones->set_active(sesiones.empty());
}

void ControladorDiario::OnBtnMesAnterior() {
    if (--mes < 1) {
        mes = 12;
        --anio;
    }
    MostrarMes();
}

void ControladorDiario::OnBtnMesSiguiente() {
    // This is the same condition that hides the button, so a call that arrives anyway cannot go
    // past the current month.
    if (anio == ahora_.year && mes == ahora_.month) return;
    if (++mes > 12) {
        mes = 1;
        ++anio;
    }
    MostrarMes();
}

void ControladorDiario::OnBtnRegresar() { platform::engine().load_screen("MainMenu"); }
