#pragma once

#include <optional>
#include <string>
#include <vector>

#include "catalogue/data_meditaciones.h"
#include "platform/clock.h"
#include "platform/json.h"
#include "state/datos_niveles.h"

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

    // The player's volume, 0 to 1 (one half until the user moves it).
    static float volumenReproductor();
    static void setVolumenReproductor(float valor);

    static int numPlumas();
    static void setNumPlumas(int valor);
    // Feathers earned: the sum stays inside what the store holds.
    static void SumarPlumas(int cantidad);

    static int experiencia();
    static void setExperiencia(int valor);

    // The first-run screen is still due.
    static bool mostrarPrimeraVez();
    static void setMostrarPrimeraVez(bool valor);

    // The first social sign-in has not been rewarded yet.
    static bool primerLoginFB();
    static void setPrimerLoginFB(bool valor);
    // The welcome feathers of the first social sign-in, paid once whichever
    // screen signs in first: true when this call paid them.
    static constexpr int kRecompensaPrimerLogin = 10;
    static bool CobrarRecompensaPrimerLogin();

    static platform::DateTime fechUltimaMeditacion();
    static void setFechUltimaMeditacion(const platform::DateTime& valor);

    static platform::DateTime fechaUltimaShare();
    static void setFechaUltimaShare(const platform::DateTime& valor);

    // A free angelic message is waiting. Kept with the day it was earned,
    // so it survives a restart and ends at midnight.
    static bool mensajeGratis();
    static void setMensajeGratis(bool valor);

    // The meditation catalogue: the asset merged with the stored theme
    // list, loaded on the first read and then held.
    static DataMeditaciones& datosMeditaciones();
    // The catalogue's themes, the same array every time.
    static std::vector<TemaMeditacion>& ObtenerTemas();
    // Takes the server's theme list (ListaSincronizada::Aceptar): merged and
    // stored only when every theme converts, so a bad list never replaces
    // a good one. The text form is read once under the answer caps.
    static void ActualizarDataMeditaciones(const std::string& json);
    static bool ActualizarDataMeditaciones(const platform::Json& lista);

    // The level table: the asset with the stored rewards, loaded on first use.
    static DatosNiveles& dataNiveles();
    // Stores the server's level list, then merges its rewards.
    static void ActualizarDataNiveles(const std::string& json);
    // The level sync's list (ListaSincronizada::Aceptar): stored and merged
    // only when every row has a usable reward, so a bad list never replaces
    // a good one.
    static bool ActualizarDataNiveles(const platform::Json& lista);

    // Current level as a row index: the last row whose threshold the
    // experience has reached (-1 below the first one).
    static int ObtenerNivel();
    // How far the experience is between the current level and the next,
    // 0 to 1; 1 at the top level.
    static float ObtenerProgresoNivel();
    // Adds experience; true when the next level's threshold is reached.
    static bool AgregarExperiencia(int val);
    // Pays the current level's feathers unless already paid.
    static void ReclamarRecompenzaNivelActual();
    // True for the first meditation finished on a calendar day; it then
    // leaves a free message waiting and remembers the day.
    static bool PrimeraMeditacion();

    // Forgets the data sets held for the process, so a test starts afresh.
    static void ReiniciarCache();

private:
    static void InitDataMeditaciones();
    static void InitDataNiveles();

    static inline std::optional<DataMeditaciones> _datosMeditaciones;
    static inline std::optional<DatosNiveles> _dataNiveles;
};
