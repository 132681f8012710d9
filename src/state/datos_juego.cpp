#include "state/datos_juego.h"

#include "platform/preference_store.h"
#include "platform/services.h"
#include "state/fecha_texto.h"

namespace {

int LeerEntero(const char* clave, int porDefecto) { return platform::preferences().get_int(clave, porDefecto); }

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

platform::DateTime LeerFecha(const char* clave) {
    return TextoAFecha(LeerTexto(clave, FechaATexto(platform::DateTime::min())));
}

// Two flags are kept inverted: 0 (or nothing stored) means "still due", so
// an empty store starts with both due.
bool LeerInvertida(const char* clave) { return LeerEntero(clave, 0) == 0; }
void GuardarInvertida(const char* clave, bool valor) { GuardarEntero(clave, valor ? 0 : 1); }

}  // namespace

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

int DatosJuego::numPlumas() { return LeerEntero("NumeroPlumas", 10); }
void DatosJuego::setNumPlumas(int valor) { GuardarEntero("NumeroPlumas", valor); }

int DatosJuego::experiencia() { return LeerEntero("Experiencia", 0); }
void DatosJuego::setExperiencia(int valor) { GuardarEntero("Experiencia", valor); }

bool DatosJuego::mostrarPrimeraVez() { return LeerInvertida("RegistroTutorial"); }
void DatosJuego::setMostrarPrimeraVez(bool valor) { GuardarInvertida("RegistroTutorial", valor); }

bool DatosJuego::primerLoginFB() { return LeerInvertida("PrimerRegistroFB"); }
void DatosJuego::setPrimerLoginFB(bool valor) { GuardarInvertida("PrimerRegistroFB", valor); }

platform::DateTime DatosJuego::fechUltimaMeditacion() { return LeerFecha("UltimaFechaMeditacion"); }
void DatosJuego::setFechUltimaMeditacion(const platform::DateTime& valor) {
    GuardarTexto("UltimaFechaMeditacion", FechaATexto(valor));
}

platform::DateTime DatosJuego::fechaUltimaShare() { return LeerFecha("UltimaFechaShare"); }
void DatosJuego::setFechaUltimaShare(const platform::DateTime& valor) {
    GuardarTexto("UltimaFechaShare", FechaATexto(valor));
}

DataMeditaciones& DatosJuego::datosMeditaciones() {
    if (!_datosMeditaciones) _datosMeditaciones = DataMeditaciones::Cargar();
    return *_datosMeditaciones;
}

void DatosJuego::ReiniciarCache() { _datosMeditaciones.reset(); }
