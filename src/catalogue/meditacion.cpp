#include "catalogue/meditacion.h"

#include "catalogue/cache_audio.h"
#include "catalogue/conversion_json.h"
#include "catalogue/formato_audio.h"
#include "net/mi_servicio_data.h"
#include "platform/engine/engine.h"
#include "platform/http_client.h"
#include "platform/log.h"
#include "platform/preference_store.h"
#include "platform/services.h"

namespace {

// Flags are kept as the integers 1 and 0 because the readers test for exactly 1. Saving follows at
// once, so a flag doesn't wait for some later save.
void GuardarBandera(const std::string& clave, bool valor) {
    platform::preferences().set_int(clave, valor ? 1 : 0);
    platform::preferences().save();
}

// What names the file on its server: the address without scheme and host,
// so a server that moved to another host keeps the files it served.
std::string SinOrigen(const std::string& url) {
    const std::size_t esquema = url.find("://");
    if (esquema == std::string::npos) return url;
    const std::size_t ruta = url.find_first_of("/?#", esquema + 3);
    return ruta == std::string::npos ? std::string() : url.substr(ruta);
}

}  // namespace

// Theme 3 and meditation 12 give "VLA_Meditacion_Desbloqueado312". Values already stored are found
// only by this exact text, so a changed prefix or order would make the user's openings read as
// never stored.
std::string Meditacion::ClaveDesbloqueado() const { return "VLA_Meditacion_Desbloqueado" + temaID + id; }
std::string Meditacion::ClaveCompletado() const { return "VLA_Meditacion_Completado" + temaID + id; }
std::string Meditacion::ClaveUrlAnterior() const { return "UrlAnterior_" + temaID + id; }

bool Meditacion::desbloqueado() {
    // The member serves as the default while nothing is stored under the key. Once setDesbloqueado
    // has written a value, that value decides, and a stored 0 closes the meditation even if the
    // server's flag is on.
    _desbloqueado = platform::preferences().get_int(ClaveDesbloqueado(), _desbloqueado ? 1 : 0) == 1;
    return _desbloqueado;
}

void Meditacion::setDesbloqueado(bool valor) {
    _desbloqueado = valor;
    GuardarBandera(ClaveDesbloqueado(), valor);
}

bool Meditacion::completado() const { return platform::preferences().get_int(ClaveCompletado(), 0) == 1; }

void Meditacion::setCompletado(bool valor) { GuardarBandera(ClaveCompletado(), valor); }

bool Meditacion::ActualizarDatos(const platform::Json& data) {
    if (!data.is_object()) return false;
    const auto id_ = data.find("id"), tema = data.find("theme_id"), nombre_ = data.find("name"),
               descripcion_ = data.find("description"), bandera = data.find("flagactive"), audio = data.find("audio");
    const auto fin = data.end();
    // All six members are looked up before any is used, because dereferencing an end iterator is
    // not allowed.
    if (id_ == fin || tema == fin || nombre_ == fin || descripcion_ == fin || bandera == fin || audio == fin)
        return false;
    const auto flag = ConversionJson::Bandera(*bandera);
    if (!flag || !audio->is_string()) return false;

    // Assignments begin only after the last `return false`, which is what leaves a rejected record
    // as it was.
    id = ConversionJson::Texto(*id_);
    temaID = ConversionJson::Texto(*tema);
    nombre = ConversionJson::TextoONada(*nombre_);
    descripcion = ConversionJson::TextoONada(*descripcion_);
    // Goes to the member and not through setDesbloqueado, so a merge changes only the default and
    // never overwrites what the user has opened.
    _desbloqueado = *flag == 1;
    // get_ref throws when the value is not a string, so it depends on the is_string test above.
    urlAudio = audio->get_ref<const std::string&>();
    return true;
}

// ---- audio ----------------------------------------------------------------

std::string Meditacion::nombreAudioFile() const { return CacheAudio::NombreArchivo(temaID, id); }

std::string Meditacion::urlAudioAnterior() const { return platform::preferences().get_string(ClaveUrlAnterior(), ""); }

void Meditacion::setUrlAudioAnterior(const std::string& url) {
    platform::preferences().set_string(ClaveUrlAnterior(), url);
    platform::preferences().save();
}

bool Meditacion::NecesitaActualizar() const {
    const std::string anterior = urlAudioAnterior();
    if (anterior != urlAudio && (anterior.empty() || SinOrigen(urlAudio) != SinOrigen(anterior))) return true;
    return !CacheAudio::Existe(nombreAudioFile());
}

MiServicioData::Peticion Meditacion::DescargarAudio(int index, std::function<void(int)> onCompleteDescarga,
                                                    std::function<void(float)> onProgressDescarga,
                                                    std::function<void(FalloDescarga)> onError) {
    const std::string archivo = nombreAudioFile();
    const std::string ruta = CacheAudio::Ruta(archivo);
    if (ruta.empty()) {
        // Reported from the queue, like any failed request, never inside the call.
        platform::engine().post([archivo, onError = std::move(onError)] {
            platform::log("DESCARGA ERROR");
            platform::log("Motivo: no hay carpeta de datos para " + archivo);
            if (onError) onError(FalloDescarga::Otro);
        });
        return {};
    }
    // The answer may come after a merge replaced this record: what storing
    // the file needs is copied now, and the record is reached only through
    // its watch.
    return MiServicioData::GET_AUDIO(
        urlAudio, ruta,
        [clave = ClaveUrlAnterior(), url = urlAudio, yo = this, vigia = watch(), index,
         onCompleteDescarga = std::move(onCompleteDescarga), onError = std::move(onError)](std::string error) {
            platform::log("DescargaCompleta");
            if (error == platform::HttpTransfer::kCancelled) {
                // The user gave it up: no error to tell anyone of.
                platform::log("Descarga cancelada: " + url);
                if (onError) onError(FalloDescarga::Otro);
                return;
            }
            if (!error.empty()) {
                platform::warn("DESCARGA ERROR");
                platform::log("Motivo: " + error);
                if (onError)
                    onError(error == MiServicioData::kSinEspacio    ? FalloDescarga::SinEspacio
                            : error == MiServicioData::kSinConexion ? FalloDescarga::SinConexion
                                                                    : FalloDescarga::Otro);
                return;
            }
            platform::preferences().set_string(clave, url);
            platform::preferences().save();
            // A file the player cannot open is no download: CargarAudio has
            // removed it and the address with it.
            if (vigia.alive() && !yo->CargarAudio()) {
                platform::log("DESCARGA ERROR");
                platform::log("Motivo: el reproductor no puede abrir el audio");
                if (onError) onError(FalloDescarga::Otro);
                return;
            }
            platform::log("INDEX DESCARGA " + std::to_string(index));
            if (onCompleteDescarga) onCompleteDescarga(index);
        },
        std::move(onProgressDescarga), &FormatoAudio::Comprobar);
}

bool Meditacion::CargarAudio() {
    platform::MusicPlayer* reproductor = platform::services().music;
    // True means that no damaged file was found, not that a track is loaded: no player, a missing
    // file and an already loaded track all return it.
    if (estaCargado || !reproductor || !CacheAudio::Existe(nombreAudioFile())) return true;
    platform::log("CARGANDO AUDIO " + nombre);
    const platform::TrackId pista = reproductor->load(nombreAudioFile());
    if (pista == platform::kNoTrack) {
        platform::log("No se pudo cargar el audio de " + nombre);
        // Without an audio output no file loads, and that says nothing of
        // this one.
        if (!reproductor->can_load()) return true;
        // A damaged file would never play and never be fetched again: it
        // goes, with its address, so the meditation offers its download.
        CacheAudio::Borrar(nombreAudioFile());
        setUrlAudioAnterior("");
        return false;
    }
    OnCompleteLoadAudio(pista);
    return true;
}

void Meditacion::OnCompleteLoadAudio(platform::TrackId anaAudioId) {
    audioId = anaAudioId;
    estaCargado = true;
    const std::int32_t ms = platform::services().music ? platform::services().music->duration_ms(anaAudioId) : 0;
    // The division is between integers, so fractions of a second are dropped: 185400 ms becomes
    // 185.0.
    audioDuracion = float(ms / 1000);
}

void Meditacion::LiberarAudio() {
    // Only the flag changes. `audioId` and `audioDuracion` keep their old values, so check
    // `estaCargado` before using them.
    if (estaCargado) estaCargado = false;
}
