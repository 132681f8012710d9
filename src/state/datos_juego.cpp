/*
 * Keeps the player's settings and progress in the preference store, with a default for each value
 * not yet stored. Setters save at once, so there is no separate commit step. The meditation and
 * level tables are cached in _datosMeditaciones and _dataNiveles: the first access loads each one
 * and merges the list saved in the store, and later lists update the cached table. The current
 * level is never stored; it is worked out from the experience and the level table. The Init
 * methods dereference the caches, so a table must be loaded before they run.
 */
#include "state/datos_juego.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "net/lista_sincronizada.h"
#include "platform/log.h"
#include "platform/preference_store.h"
#include "platform/services.h"
#include "state/fecha_texto.h"

namespace {

int LeerEntero(const char* clave, int porDefecto) { return platform::preferences().get_int(clave, porDefecto); }

// Writes and saves in one step, so two setters in a row cost two saves.
void GuardarEntero(const char* clave, int valor) {
    platform::preferences().set_int(clave, valor);
    platform::preferences().save();
}

std::string LeerTexto(const char* clave, const std::string& porDefecto) {
    return platform::preferences().get_string(clave, porDefecto);
}

void GuardarTexto(const char* clave, const std::string& valor) {
    platform::preferences().set_string(clave, valor);
    platform::preferences().save();
}

// The earliest date stands in for a missing one, so a date never stored reads as long past and
// needs no separate check by callers.
platform::DateTime LeerFecha(const char* clave) {
    return TextoAFecha(LeerTexto(clave, FechaATexto(platform::DateTime::min())));
}

// Two flags are kept inverted: 0 (or nothing stored) means "still due", so
// an empty store starts with both due.
bool LeerInvertida(const char* clave) { return LeerEntero(clave, 0) == 0; }
void GuardarInvertida(const char* clave, bool valor) { GuardarEntero(clave, valor ? 0 : 1); }

// Experience and feathers only grow; keep a sum inside what the store holds.
int SumaAcotada(int a, int b) {
    // Added in 64 bits because an int sum could overflow, which is undefined. For example,
    // 2147483000 + 1000 is clamped to 2147483647 instead of wrapping to a negative number.
    const std::int64_t s = std::int64_t(a) + b;
    return int(std::clamp<std::int64_t>(s, std::numeric_limits<std::int32_t>::min(),
                                        std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

// Only a stored 1 counts as on; any other number reads as off.
bool DatosJuego::audioPrendido() { return LeerEntero("Audio", 1) == 1; }
void DatosJuego::setAudioPrendido(bool valor) { GuardarEntero("Audio", valor ? 1 : 0); }

int DatosJuego::horaNotificacion() { return LeerEntero("IndiceHora", 9); }
void DatosJuego::setHoraNotificacion(int valor) { GuardarEntero("IndiceHora", valor); }

int DatosJuego::minutoNotificacion() { return LeerEntero("IndiceMinuto", 0); }
void DatosJuego::setMinutoNotificacion(int valor) { GuardarEntero("IndiceMinuto", valor); }

std::string DatosJuego::diasSemana() { return LeerTexto("DiasSemana", "1111111"); }
void DatosJuego::setDiasSemana(const std::string& valor) { GuardarTexto("DiasSemana", valor); }

bool DatosJuego::recordatorioActivo() { return LeerEntero("RecordatorioActivo", 1) == 1; }
void DatosJuego::setRecordatorioActivo(bool valor) { GuardarEntero("RecordatorioActivo", valor ? 1 : 0); }

// Kept in thousandths: the store holds whole numbers.
float DatosJuego::volumenReproductor() { return float(std::clamp(LeerEntero("VolumenReproductor", 500), 0, 1000)) / 1000; }
void DatosJuego::setVolumenReproductor(float valor) {
    // Clamped before scaling, so the stored value stays within 0 to 1000. For example, 0.3336 is
    // 333.6 thousandths, stored as 334 and read back as 0.334.
    const int milesimas = int(std::lround(std::clamp(valor, 0.0f, 1.0f) * 1000));
    // An unchanged volume isn't written, which spares a save for each tiny movement. The default
    // here must match the one in the getter: on an empty store, setting 0.5 writes nothing and
    // still reads as 0.5.
    if (milesimas != LeerEntero("VolumenReproductor", 500)) GuardarEntero("VolumenReproductor", milesimas);
}

int DatosJuego::numPlumas() { return LeerEntero("NumeroPlumas", 10); }
void DatosJuego::setNumPlumas(int valor) { GuardarEntero("NumeroPlumas", valor); }
void DatosJuego::SumarPlumas(int cantidad) { setNumPlumas(SumaAcotada(numPlumas(), cantidad)); }

int DatosJuego::experiencia() { return LeerEntero("Experiencia", 0); }
void DatosJuego::setExperiencia(int valor) { GuardarEntero("Experiencia", valor); }

bool DatosJuego::mostrarPrimeraVez() { return LeerInvertida("RegistroTutorial"); }
void DatosJuego::setMostrarPrimeraVez(bool valor) { GuardarInvertida("RegistroTutorial", valor); }

bool DatosJuego::primerLoginFB() { return LeerInvertida("PrimerRegistroFB"); }
void DatosJuego::setPrimerLoginFB(bool valor) { GuardarInvertida("PrimerRegistroFB", valor); }

// Pays once. The flag is cleared before the feathers are added, so a run that stops between the
// two steps loses the reward rather than paying it again.
bool DatosJuego::CobrarRecompensaPrimerLogin() {
    if (!primerLoginFB()) return false;
    setPrimerLoginFB(false);
    SumarPlumas(kRecompensaPrimerLogin);
    return true;
}

platform::DateTime DatosJuego::fechUltimaMeditacion() { return LeerFecha("UltimaFechaMeditacion"); }
void DatosJuego::setFechUltimaMeditacion(const platform::DateTime& valor) {
    GuardarTexto("UltimaFechaMeditacion", FechaATexto(valor));
}

platform::DateTime DatosJuego::fechaUltimaShare() { return LeerFecha("UltimaFechaShare"); }
void DatosJuego::setFechaUltimaShare(const platform::DateTime& valor) {
    GuardarTexto("UltimaFechaShare", FechaATexto(valor));
}

namespace {
// Compares calendar days, not elapsed time: 23:59 and 00:01 two minutes later are different days.
bool MismoDia(const platform::DateTime& a, const platform::DateTime& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day;
}
}  // namespace

// What is stored is the day the message was granted, so the grant lapses by itself when the date
// changes and nothing has to clear it.
bool DatosJuego::mensajeGratis() {
    const std::string guardado = LeerTexto("MensajeGratis", "");
    return !guardado.empty() && MismoDia(TextoAFecha(guardado), platform::services().clock->now());
}

void DatosJuego::setMensajeGratis(bool valor) {
    // Nothing stored already means no grant, so clearing it again skips the write.
    if (!valor && LeerTexto("MensajeGratis", "").empty()) return;
    GuardarTexto("MensajeGratis", valor ? FechaATexto(platform::services().clock->now()) : "");
}

// The cache is filled before InitDataMeditaciones runs, because that method merges the saved list
// into it. The returned reference is to the shared table and stops being valid after
// ReiniciarCache.
DataMeditaciones& DatosJuego::datosMeditaciones() {
    if (!_datosMeditaciones) {
        _datosMeditaciones = DataMeditaciones::Cargar();
        InitDataMeditaciones();
    }
    return *_datosMeditaciones;
}

std::vector<TemaMeditacion>& DatosJuego::ObtenerTemas() { return datosMeditaciones().temasMeditaciones(); }

void DatosJuego::InitDataMeditaciones() {
    const std::string guardado = LeerTexto("VLM_Data", "");
    // With nothing saved, or with text that Leer turns down, the table stays as Cargar built it.
    if (guardado.empty()) return;
    platform::log("InitDataMeditaciones");
    // Read under the same caps as an answer: an older version may have
    // stored anything.
    if (std::optional<platform::Json> lista = ListaSincronizada::Leer(guardado, "temas guardada"))
        _datosMeditaciones->Actualizar(*lista);
}

void DatosJuego::ActualizarDataMeditaciones(const std::string& json) {
    // Text that Leer can't turn into a list is dropped here and the current table stays in use.
    if (std::optional<platform::Json> lista = ListaSincronizada::Leer(json, "temas"))
        ActualizarDataMeditaciones(*lista);
}

bool DatosJuego::ActualizarDataMeditaciones(const platform::Json& lista) {
    platform::log("********** Actualizando Data Meditaciones **********");
    // The list itself is never logged: it can be large.
    platform::log(std::to_string(lista.is_array() ? lista.size() : 0) + " temas");
    return ListaSincronizada::Aceptar("VLM_Data", lista, "temas", [](const platform::Json& l) {
        DataMeditaciones& datos = datosMeditaciones();
        // Convierte has to succeed before Actualizar runs, since datos is the live table and not a
        // copy.
        return datos.Convierte(l) && datos.Actualizar(l);
    });
}

DatosNiveles& DatosJuego::dataNiveles() {
    if (!_dataNiveles) {
        _dataNiveles = DatosNiveles::Cargar();
        InitDataNiveles();
    }
    return *_dataNiveles;
}

void DatosJuego::InitDataNiveles() {
    const std::string guardado = LeerTexto("VLM_DataNiveles", "");
    // The result of the merge is not checked, because the marking below has to happen either way.
    if (!guardado.empty()) _dataNiveles->ActualizarRecompensas(guardado);
    // Even after a failed merge: whatever the experience has reached counts
    // as paid, so no level pays twice across launches.
    _dataNiveles->MarcarAlcanzados(experiencia());
}

void DatosJuego::ActualizarDataNiveles(const std::string& json) {
    // Stored first because InitDataNiveles reads the text back from the store. The dataNiveles()
    // call then makes sure the table exists, since InitDataNiveles dereferences it.
    GuardarTexto("VLM_DataNiveles", json);
    dataNiveles();
    InitDataNiveles();
}

bool DatosJuego::ActualizarDataNiveles(const platform::Json& lista) {
    return ListaSincronizada::Aceptar("VLM_DataNiveles", lista, "niveles", [](const platform::Json& l) {
        // Merged into a copy first: the table changes only when all of it does.
        DatosNiveles nueva = dataNiveles();
        // The replace handler swaps invalid UTF-8 for a substitute character; the default handler
        // would throw on it.
        if (!nueva.ActualizarRecompensas(l.dump(-1, ' ', false, platform::Json::error_handler_t::replace)))
            return false;
        // Marked on the copy before it replaces the table, so levels already reached can't pay
        // their reward again after an update.
        nueva.MarcarAlcanzados(experiencia());
        *_dataNiveles = std::move(nueva);
        return true;
    });
}

// Returns a zero-based index, one before the first level whose requirement exceeds the experience.
// This relies on requirements in ascending order. With 0, 100 and 250, an experience of 120 stops
// at index 2 and gives 1. Below the first requirement, or with an empty table, the result is -1;
// past the last one it is the last index.
int DatosJuego::ObtenerNivel() {
    const std::vector<Nivel>& niveles = dataNiveles().niveles;
    const int exp = experiencia();
    for (std::size_t r = 0; r < niveles.size(); ++r)
        if (exp < niveles[r].expNecesaria) return int(r) - 1;
    return int(niveles.size()) - 1;
}

float DatosJuego::ObtenerProgresoNivel() {
    const std::vector<Nivel>& niveles = dataNiveles().niveles;
    const int n = ObtenerNivel();
    // Handled first, as it also covers an empty table, where -1 would equal the last index and
    // show a full bar.
    if (n < 0) return 0.0f;
    if (n == int(niveles.size()) - 1) return 1.0f;
    const int desde = niveles[n].expNecesaria, hasta = niveles[n + 1].expNecesaria;
    // With requirements 100 and 250, an experience of 120 gives 20 / 150, about 0.13. The divisor
    // can't be zero: ObtenerNivel guarantees that the experience is at least desde and below
    // hasta.
    return float(std::int64_t(experiencia()) - desde) / float(std::int64_t(hasta) - desde);
}

bool DatosJuego::AgregarExperiencia(int val) {
    const std::vector<Nivel>& niveles = dataNiveles().niveles;
    // Taken before the experience is stored; afterwards it would already be the new level and the
    // comparison below would look one level too far.
    const int n = ObtenerNivel();
    const int antes = experiencia();
    const int despues = SumaAcotada(antes, val);
    setExperiencia(despues);
    // At the last level there is nothing left to reach. An empty table also ends here, as -1
    // equals its last index, so the lookup below stays in range.
    if (n == int(niveles.size()) - 1) return false;
    // With requirements 0, 100 and 250, going from 90 to 110 returns true. The reward isn't paid
    // here; ReclamarRecompenzaNivelActual does that.
    return despues >= niveles[n + 1].expNecesaria;
}

void DatosJuego::ReclamarRecompenzaNivelActual() {
    const int n = ObtenerNivel();
    if (n < 0) return;
    Nivel& nivel = dataNiveles().niveles[n];
    // The mark makes a second claim pay nothing. It lives in memory only, and InitDataNiveles
    // rebuilds it from the experience when the table is next loaded.
    if (nivel.alcanzado) return;
    nivel.alcanzado = true;
    SumarPlumas(nivel.numPlumasRecompenza);
}

// Returns true for the first meditation of a day and then records the date and grants that day's
// free message, so a second call the same day returns false. With 31 January stored and 1 February
// as today, the month test fails and the day counts as new, although 31 is greater than 1.
bool DatosJuego::PrimeraMeditacion() {
    const platform::DateTime ahora = platform::services().clock->now();
    const platform::DateTime ultima = fechUltimaMeditacion();
    // Year, month and day compared one by one, not as a date: a stored day
    // in a later month but on an earlier day (a clock set back) still counts
    // as a new day.
    if (ultima.year >= ahora.year && ultima.month >= ahora.month && ultima.day >= ahora.day) return false;
    setFechUltimaMeditacion(ahora);
    setMensajeGratis(true);
    return true;
}

// Drops the cached tables but not the stored values, so the next access rebuilds them from the
// store. References handed out earlier must not be used after this.
void DatosJuego::ReiniciarCache() {
    _datosMeditaciones.reset();
    _dataNiveles.reset();
}
