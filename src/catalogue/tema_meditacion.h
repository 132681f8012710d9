#pragma once

#include <functional>
#include <string>
#include <vector>

#include "catalogue/meditacion.h"
#include "platform/engine/sprite.h"
#include "platform/engine/watch.h"
#include "platform/json.h"

// One theme of the catalogue with its meditations in order. The server's list
// replaces its texts, identifier, open flag and meditations; the pictures and
// the preview subtitle are always the authored ones.
class TemaMeditacion {
public:
    std::string titulo;
    // Description shown above the theme's meditation list.
    std::string subtitulo;
    // Short line on the theme's item in the theme list.
    std::string previewSubtitulo;
    std::string id;
    platform::Sprite preview;
    // Background of the meditation list and of the player.
    platform::Sprite fondo;
    // On: the meditations open one after another. Off: all of them are open.
    // The theme itself is always available.
    bool _desbloqueado = false;
    std::vector<Meditacion> meditaciones;

    // ---- the download under way ---------------------------------------------
    // A meditation of the work list, with the watch that tells whether a
    // merge has replaced its record since the list was made.
    struct MeditacionADescargar {
        Meditacion* meditacion;
        platform::Watch vigia;
    };
    std::vector<MeditacionADescargar> meditacionesADescargar;
    // (index of the file that starts, or the count once all are stored; count)
    std::function<void(int, int)> progresoDescargaTotal;
    std::function<void(float)> progresoDescargaAudio;
    // true: the disk had no room for a file.
    std::function<void(FalloDescarga)> errorDescarga;

    // Merges one theme object of the server's list. All or nothing: when a
    // member is missing or does not convert, in the theme or in any of its
    // meditations, the theme keeps every previous value and the result is
    // false. The meditation records are new after a successful merge.
    [[nodiscard]] bool ActualizarDatos(const platform::Json& data);

    // Makes the meditation after every one with the id of `pMeditacion`
    // available; the last one opens nothing.
    void DesbloquearSiguienteMeditacion(const Meditacion& pMeditacion);

    // A theme whose open flag is off opens all of its meditations at once.
    void AplicarReglaDisponibilidad();

    // ---- audio --------------------------------------------------------------
    // Some meditation's file is missing or out of date.
    bool NecesitaActualizar() const;
    // Completed meditations / meditations; 0 for a theme without any.
    float ObtenerProgreso() const;
    // Returns how many cached files could not be opened (and were removed).
    int CargarAudios();
    void LiberarAudios();
    // Bytes the theme's audio takes in the data folder, downloads under way
    // included.
    std::int64_t TamanoDescargado() const;
    // Frees that space: the tracks are released, every file of the theme
    // goes with the addresses it came from, and the theme offers its
    // download again. Returns the bytes freed.
    std::int64_t BorrarDescarga();

    // Downloads, one after another, every file that needs it, keeping the
    // screen awake meanwhile. onProgresoDescargaTotal gets (0, n) as the
    // first of n files starts, (k, n) as file k starts and (n, n) once the
    // last is stored; (0, 0) at once when nothing is missing. The first
    // failure ends the sequence with onError (true when the disk was full);
    // files stored before it stay.
    // A new call replaces the sequence under way: the old one stops after
    // the file it is fetching.
    void DescargarAudios(std::function<void(int, int)> onProgresoDescargaTotal,
                         std::function<void(float)> onProgresoDescargaAudio,
                         std::function<void(FalloDescarga)> onError);
    // Gives up the sequence under way: its request is cancelled (what it had
    // received stays, to go on from there next time), no callback of it
    // runs any more and the screen may sleep again. Files stored before stay.
    void CancelarDescarga();

private:
    // index: the file just stored, -1 to begin.
    void DescargarSiguienteAudio(int index);
    void FallarDescarga(FalloDescarga fallo = FalloDescarga::Otro);
    void setDescargado(bool valor);
    static void DormirPantalla(bool permitido);

    // Tells the answers of a replaced sequence, or of a gone theme, apart.
    int secuencia_ = 0;
    bool enCurso_ = false;
    MiServicioData::Peticion peticion_;
    platform::Lifetime vida_;
};
