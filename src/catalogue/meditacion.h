#pragma once

#include <functional>
#include <string>

#include "catalogue/fallo_descarga.h"
#include "net/mi_servicio_data.h"
#include "platform/engine/watch.h"
#include "platform/json.h"
#include "platform/music_player.h"

// One meditation of a theme. Its availability and completion live in the
// preference store under keys made of `temaID` and `id`, so they survive the
// record being rebuilt by every merge of the server's list.
class Meditacion {
public:
    std::string nombre;
    std::string descripcion;
    std::string id;
    std::string temaID;
    // Absolute address of the MP3.
    std::string urlAudio;
    // The catalogue's own open flag; only the default of the stored one.
    bool _desbloqueado = false;

    // Available to the user. Reading also brings `_desbloqueado` in line
    // with what is stored, so a stored opening wins over later server flags.
    bool desbloqueado();
    void setDesbloqueado(bool valor);

    // Played to its end at least once.
    bool completado() const;
    void setCompletado(bool valor);

    // Fills the record from one meditation object of the server's list:
    // either every member converts and the record takes them all, or it is
    // left as it was and the result is false.
    [[nodiscard]] bool ActualizarDatos(const platform::Json& data);

    // ---- audio ------------------------------------------------------------
    // The loaded track: its length in whole seconds, the native player's id
    // (meaningful only while estaCargado) and whether it was loaded in this
    // run. A record made by a merge starts unloaded.
    float audioDuracion = 0;
    platform::TrackId audioId = 0;
    bool estaCargado = false;

    // The cache file in the data folder; see CacheAudio for identifiers that
    // are not plain ("3_12.mp3" for meditation 12 of theme 3).
    std::string nombreAudioFile() const;
    // The address the cached file came from, "" when it was never fetched.
    std::string urlAudioAnterior() const;
    void setUrlAudioAnterior(const std::string& url);

    // The file is missing or came from another path than urlAudio's (a server
    // that only changed its scheme or host still serves the same file).
    bool NecesitaActualizar() const;

    // Fetches urlAudio straight into its cache file, records its address
    // and loads it, then onCompleteDescarga(index). A failed request or a
    // file that cannot be written calls onError instead (the reason goes to
    // the log), with true when the disk had no room for it. The file is stored even when a merge has replaced this
    // record in the meantime; only the loading is skipped. The request may
    // be cancelled through the result.
    MiServicioData::Peticion DescargarAudio(int index, std::function<void(int)> onCompleteDescarga,
                                            std::function<void(float)> onProgressDescarga,
                                            std::function<void(FalloDescarga)> onError);

    // Loads the cached file into the native player unless already loaded or
    // missing. A file the player cannot open is removed, with its recorded
    // address, so the meditation needs its download again: false then.
    bool CargarAudio();
    void OnCompleteLoadAudio(platform::TrackId anaAudioId);
    // Forgets the track (the native one stays); the next CargarAudio loads
    // the file again under a new id.
    void LiberarAudio();

    // Dies with this record (a copy is a record of its own).
    platform::Watch watch() const { return vida_.watch(); }

private:
    std::string ClaveDesbloqueado() const;
    std::string ClaveCompletado() const;
    std::string ClaveUrlAnterior() const;

    platform::Lifetime vida_;
};
