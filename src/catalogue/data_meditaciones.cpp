/*
 * Builds the themes and their meditations from a JSON asset and later merges server lists into
 * them. Cargar reads the objects through helpers that supply a default for a missing or mistyped
 * member, then applies the availability rule to the themes. The text form of Actualizar parses and
 * hands over to the JSON form, which does the merging. Convierte runs the same ActualizarDatos on
 * throwaway themes, so a caller can learn the outcome before touching the real ones.
 */
#include "catalogue/data_meditaciones.h"

#include "catalogue/conversion_json.h"
#include "net/lista_sincronizada.h"
#include "platform/log.h"
#include "platform/resources.h"
#include "platform/services.h"

using platform::Json;

namespace {

// The asset is authored, but a slip in it must not stop the start-up: a
// member of the wrong kind reads as its default.
std::string Texto(const Json& o, const char* clave) {
    auto it = o.find(clave);
    return it != o.end() ? ConversionJson::TextoONada(*it) : std::string();
}

bool Bandera(const Json& o, const char* clave) {
    auto it = o.find(clave);
    return it != o.end() && it->is_boolean() && it->get<bool>();
}

const Json& Lista(const Json& o, const char* clave) {
    // Static because the function returns a reference: a local array would be gone before the
    // caller's loop read it.
    static const Json vacia = Json::array();
    auto it = o.find(clave);
    return it != o.end() && it->is_array() ? *it : vacia;
}

// The asset names its audio by path on the app's server ("/media/1/1.mp3"),
// so the same catalogue serves whatever host the build points at.
std::string DireccionAudio(const std::string& urlAudio) {
    // Empty text and full addresses pass unchanged; only a path from the root gets the host in
    // front. The empty test comes first because front() needs at least one character.
    if (urlAudio.empty() || urlAudio.front() != '/') return urlAudio;
    return platform::services().settings.api_host + urlAudio;
}

Meditacion LeerMeditacion(const Json& o) {
    Meditacion m;
    m.nombre = Texto(o, "nombre");
    m.descripcion = Texto(o, "descripcion");
    m.id = Texto(o, "id");
    m.temaID = Texto(o, "temaID");
    m.urlAudio = DireccionAudio(Texto(o, "urlAudio"));
    m._desbloqueado = Bandera(o, "desbloqueado");
    return m;
}

TemaMeditacion LeerTema(const Json& o) {
    TemaMeditacion t;
    t.titulo = Texto(o, "titulo");
    t.subtitulo = Texto(o, "subtitulo");
    t.previewSubtitulo = Texto(o, "previewSubtitulo");
    t.id = Texto(o, "id");
    t.preview = platform::Sprite::named(Texto(o, "preview"));
    t.fondo = platform::Sprite::named(Texto(o, "fondo"));
    t._desbloqueado = Bandera(o, "desbloqueado");
    // Elements that are not objects are skipped, and the ones after them move up a place.
    for (const Json& m : Lista(o, "meditaciones"))
        if (m.is_object()) t.meditaciones.push_back(LeerMeditacion(m));
    return t;
}

}  // namespace

DataMeditaciones DataMeditaciones::Cargar() {
    DataMeditaciones d;
    auto* res = platform::services().resources;
    std::optional<std::string> texto = res ? res->load_text("DataMeditaciones") : std::nullopt;
    // With exceptions turned off, bad text parses to a discarded value. That and the null used for
    // a missing asset both fail is_object, so the two cases share the log line below and leave the
    // catalogue empty.
    Json asset = texto ? Json::parse(*texto, nullptr, false) : Json();
    if (asset.is_object()) {
        for (const Json& t : Lista(asset, "temasMeditaciones"))
            if (t.is_object()) d._temasMeditaciones.push_back(LeerTema(t));
    } else {
        platform::log("DataMeditaciones: el catálogo no se pudo leer");
    }
    for (TemaMeditacion& t : d._temasMeditaciones) t.AplicarReglaDisponibilidad();
    platform::log("Catálogo de meditaciones cargado");
    return d;
}

bool DataMeditaciones::Actualizar(const std::string& dataString) {
    std::optional<Json> data = ListaSincronizada::Leer(dataString, "temas");
    // Text that yields no list stops here, before any theme is touched.
    return data && Actualizar(*data);
}

bool DataMeditaciones::Actualizar(const Json& data) {
    if (!data.is_array()) {
        platform::log("Actualizar: la lista de temas no es un arreglo");
        return false;
    }
    for (std::size_t i = 0; i < _temasMeditaciones.size(); ++i) {
        // The length is tested first, so data[i] is never read past the end. With three themes and
        // two elements, themes 0 and 1 are merged and the call returns false at index 2.
        if (i >= data.size() || !_temasMeditaciones[i].ActualizarDatos(data[i])) {
            platform::log("Actualizar: el tema " + std::to_string(i) + " no se pudo fusionar");
            return false;
        }
    }
    return true;
}

bool DataMeditaciones::Convierte(const Json& data) const {
    // A short list is refused before any conversion, while Actualizar finds out only after merging
    // the elements that are there.
    if (!data.is_array() || data.size() < _temasMeditaciones.size()) return false;
    for (std::size_t i = 0; i < _temasMeditaciones.size(); ++i) {
        // A scratch theme: the conversion alone, nothing stored or replaced.
        TemaMeditacion prueba;
        if (!prueba.ActualizarDatos(data[i])) return false;
    }
    return true;
}
