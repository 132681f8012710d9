#pragma once

#include <optional>
#include <string>

#include "catalogue/data_meditaciones.h"
#include "platform/clock.h"

// The game values that outlive a run. Every read asks the preference store
// and every write saves it at once, so all screens see one truth and nothing
// is lost if the process dies.
class DatosJuego {
public:
    DatosJuego() = delete;

    static bool audioPrendido();
    static void setAudioPrendido(bool valor);

    // Time of the daily reminder.
    static int horaNotificacion();
    static void setHoraNotificacion(int valor);
    static int minutoNotificacion();
    static void setMinutoNotificacion(int valor);

    // One '1' or '0' per weekday, Sunday first.
    static std::string diasSemana();
    static void setDiasSemana(const std::string& valor);

    static bool recordatorioActivo();
    static void setRecordatorioActivo(bool valor);

    static int numPlumas();
    static void setNumPlumas(int valor);

    static int experiencia();
    static void setExperiencia(int valor);

    // The first-run screen is still due.
    static bool mostrarPrimeraVez();
    static void setMostrarPrimeraVez(bool valor);

    // The first social sign-in has not been rewarded yet.
    static bool primerLoginFB();
    static void setPrimerLoginFB(bool valor);

    static platform::DateTime fechUltimaMeditacion();
    static void setFechUltimaMeditacion(const platform::DateTime& valor);

    static platform::DateTime fechaUltimaShare();
    static void setFechaUltimaShare(const platform::DateTime& valor);

    // A free angelic message is waiting; not stored, lost with the process.
    static inline bool mensajeGratis = false;

    // The meditation catalogue, loaded on the first read and then held.
    static DataMeditaciones& datosMeditaciones();

    // Forgets the data sets held for the process, so a test starts afresh.
    static void ReiniciarCache();

private:
    static inline std::optional<DataMeditaciones> _datosMeditaciones;
};
