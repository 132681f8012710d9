/*
 * Merges the server's data into a theme and downloads its meditations' audio one file at a time.
 * DescargarAudios lists the records that need a file, DescargarSiguienteAudio starts one, and that
 * file's answer calls it again until the list ends or FallarDescarga closes the sequence. Late
 * answers are told apart by secuencia_, which changes when a sequence is replaced or cancelled,
 * and by watches on the theme and its records.
 */
#include "catalogue/tema_meditacion.h"

#include <optional>

#include "catalogue/cache_audio.h"
#include "catalogue/conversion_json.h"
#include "platform/log.h"
#include "platform/preference_store.h"
#include "platform/screen_sleep.h"
#include "platform/services.h"

bool TemaMeditacion::ActualizarDatos(const platform::Json& data) {
    if (!data.is_object()) return false;
    const auto nombre = data.find("name"), descripcion = data.find("description"), id_ = data.find("id"),
               bandera = data.find("flagactive"), audios = data.find("audios");
    const auto fin = data.end();
    if (nombre == fin || descripcion == fin || id_ == fin || bandera == fin || audios == fin) return false;
    const std::optional<std::int32_t> flag = ConversionJson::Bandera(*bandera);
    if (!flag || !audios->is_array()) return false;

    // Build everything aside first, so a bad meditation leaves the theme whole.
    std::vector<Meditacion> nuevas(audios->size());
    for (std::size_t k = 0; k < nuevas.size(); ++k)
        if (!nuevas[k].ActualizarDatos((*audios)[k])) return false;

    titulo = ConversionJson::TextoONada(*nombre);
    subtitulo = ConversionJson::TextoONada(*descripcion);
    id = ConversionJson::Texto(*id_);
    _desbloqueado = *flag == 1;
    // The old records die here, so pointers held in meditacionesADescargar stop being valid and
    // only their watches tell. The availability rule runs afterwards because it writes to the new
    // records.
    meditaciones = std::move(nuevas);
    AplicarReglaDisponibilidad();
    return true;
}

void TemaMeditacion::DesbloquearSiguienteMeditacion(const Meditacion& pMeditacion) {
    // Copy the id first: pMeditacion may be one of our own records.
    const std::string buscado = pMeditacion.id;
    // Comparing i + 1 avoids the wrap that size() - 1 would give on an empty list. With three
    // meditations, positions 0 and 1 are compared, and a match at 1 opens 2.
    for (std::size_t i = 0; i + 1 < meditaciones.size(); ++i)
        if (meditaciones[i].id == buscado) meditaciones[i + 1].setDesbloqueado(true);
}

// Changes the in-memory default, not the preference store: a meditation with a stored value gets
// that value back when desbloqueado() reads it.
void TemaMeditacion::AplicarReglaDisponibilidad() {
    if (_desbloqueado) return;
    for (Meditacion& m : meditaciones) m._desbloqueado = true;
}

// ---- audio ----------------------------------------------------------------

bool TemaMeditacion::NecesitaActualizar() const {
    for (const Meditacion& m : meditaciones)
        if (m.NecesitaActualizar()) return true;
    return false;
}

float TemaMeditacion::ObtenerProgreso() const {
    if (meditaciones.empty()) return 0.0f;
    int completadas = 0;
    for (const Meditacion& m : meditaciones)
        if (m.completado()) ++completadas;
    return float(completadas) / float(meditaciones.size());
}

int TemaMeditacion::CargarAudios() {
    int danados = 0;
    // CargarAudio also returns true for a file that is missing or already loaded, so neither is
    // counted, and a damaged file does not stop the rest.
    for (Meditacion& m : meditaciones)
        if (!m.CargarAudio()) ++danados;
    return danados;
}

void TemaMeditacion::LiberarAudios() {
    for (Meditacion& m : meditaciones) m.LiberarAudio();
}

std::int64_t TemaMeditacion::TamanoDescargado() const {
    std::int64_t total = 0;
    for (const Meditacion& m : meditaciones) total += CacheAudio::Tamano(m.nombreAudioFile());
    return total;
}

std::int64_t TemaMeditacion::BorrarDescarga() {
    // Cancelling first keeps a late answer from starting the next file. Releasing clears
    // estaCargado; otherwise a later CargarAudio would return early without loading the newly
    // downloaded file.
    CancelarDescarga();
    LiberarAudios();
    std::int64_t liberado = 0;
    for (Meditacion& m : meditaciones) {
        liberado += CacheAudio::BorrarConTemporales(m.nombreAudioFile());
        m.setUrlAudioAnterior("");
    }
    setDescargado(false);
    return liberado;
}

void TemaMeditacion::DescargarAudios(std::function<void(int, int)> onProgresoDescargaTotal,
                                     std::function<void(float)> onProgresoDescargaAudio,
                                     std::function<void(FalloDescarga)> onError) {
    progresoDescargaTotal = std::move(onProgresoDescargaTotal);
    progresoDescargaAudio = std::move(onProgresoDescargaAudio);
    errorDescarga = std::move(onError);
    // The sequence it replaces stops here, not after its file.
    peticion_.Cancelar();
    // The cancelled request still answers later, but its callbacks hold the old number, say 4
    // against 5 now, and are ignored.
    ++secuencia_;
    enCurso_ = true;
    DormirPantalla(false);
    meditacionesADescargar.clear();
    for (Meditacion& m : meditaciones)
        if (m.NecesitaActualizar()) meditacionesADescargar.push_back({&m, m.watch()});
    DescargarSiguienteAudio(-1);
}

void TemaMeditacion::DescargarSiguienteAudio(int index) {
    // With two files, -1 becomes 0 and file 0 starts; its answer passes 0, which becomes 1 and
    // starts file 1; that answer passes 1, which becomes 2, equals total and takes the closing
    // branch. An empty list gets there on the first call.
    index += 1;
    const int total = int(meditacionesADescargar.size());
    if (index < total) {
        const MeditacionADescargar& siguiente = meditacionesADescargar[index];
        // A merge has rebuilt the meditations since the list was made; a new
        // DescargarAudios works from the new records.
        if (!siguiente.vigia.alive()) {
            platform::warn("DESCARGA ERROR: el catálogo cambió durante la descarga");
            FallarDescarga();
            return;
        }
        // The theme may be gone, or its sequence replaced, by the time a
        // file's answer comes: then only a gone theme's sleep setting is
        // given back (a replacing sequence keeps the screen awake itself).
        auto vigente = [this, vigia = vida_.watch(), secuencia = secuencia_] {
            // The watch has to be tested before secuencia_, which is a member and cannot be read
            // once the theme is gone. DormirPantalla is static, so it needs no living theme.
            if (!vigia.alive()) {
                DormirPantalla(true);
                return false;
            }
            return secuencia == secuencia_;
        };
        peticion_ = siguiente.meditacion->DescargarAudio(
            index,
            [this, vigente](int i) {
                if (vigente()) DescargarSiguienteAudio(i);
            },
            progresoDescargaAudio,
            [this, vigente](FalloDescarga fallo) {
                if (vigente()) FallarDescarga(fallo);
            });
    } else {
        // The state is settled before the final report below, so a caller that starts a new
        // sequence from that report does not have it overwritten here.
        enCurso_ = false;
        peticion_ = {};
        DormirPantalla(true);
        setDescargado(true);
    }
    platform::log(std::to_string(index));
    // A copy: the caller may start another sequence from inside it.
    if (auto informar = progresoDescargaTotal) informar(index, total);
}

void TemaMeditacion::CancelarDescarga() {
    if (!enCurso_) return;
    platform::log("Descarga cancelada");
    // A cancelled request answers through its error callback; moving the number on first makes
    // that answer stale, so errorDescarga is not told of it.
    ++secuencia_;
    enCurso_ = false;
    peticion_.Cancelar();
    peticion_ = {};
    meditacionesADescargar.clear();
    DormirPantalla(true);
}

void TemaMeditacion::FallarDescarga(FalloDescarga motivo) {
    enCurso_ = false;
    peticion_ = {};
    DormirPantalla(true);
    // Called through a copy, and last, because the receiver may retry with DescargarAudios, which
    // replaces errorDescarga while it would still be running.
    if (auto fallo = errorDescarga) fallo(motivo);
}

void TemaMeditacion::setDescargado(bool valor) {
    platform::preferences().set_int("VLM_Tema_Descargado" + id, valor ? 1 : 0);
    platform::preferences().save();
}

void TemaMeditacion::DormirPantalla(bool permitido) {
    if (platform::ScreenSleep* pantalla = platform::services().screen_sleep)
        pantalla->set_mode(permitido ? platform::ScreenSleep::Mode::SystemSetting
                                     : platform::ScreenSleep::Mode::NeverSleep);
}
