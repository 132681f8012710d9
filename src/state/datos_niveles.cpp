/*
 * Builds the level table from the bundled asset, then lays the server's rewards over it and flags
 * the levels reached. Rewards are matched by row index, so the table must be loaded before they
 * are merged. Parsing runs with exceptions off, and malformed text is caught by the type checks
 * that follow.
 */
#include "state/datos_niveles.h"

#include "catalogue/conversion_json.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/resources.h"
#include "platform/services.h"

using platform::Json;

namespace {

// A missing or unconvertible number becomes 0, so one bad field does not drop the row.
int EnteroDelAsset(const Json& fila, const char* clave) {
    auto it = fila.find(clave);
    if (it == fila.end()) return 0;
    return ConversionJson::Entero(*it).value_or(0);
}

}  // namespace

DatosNiveles DatosNiveles::Cargar() {
    DatosNiveles d;
    auto* res = platform::services().resources;
    std::optional<std::string> texto = res ? res->load_text("DataNiveles") : std::nullopt;
    const Json asset = texto ? Json::parse(*texto, nullptr, false) : Json();
    auto filas = asset.is_object() ? asset.find("niveles") : asset.end();
    // The object test comes first because only then is `filas` an iterator that may be compared
    // and dereferenced.
    if (!asset.is_object() || filas == asset.end() || !filas->is_array()) {
        platform::log("DataNiveles: la tabla de niveles no se pudo leer");
        return d;
    }
    for (const Json& fila : *filas) {
        // A skipped element takes no index, so the rows after it sit one place lower in the table.
        if (!fila.is_object()) continue;
        Nivel n;
        n.expNecesaria = EnteroDelAsset(fila, "expNecesaria");
        n.numPlumasRecompenza = EnteroDelAsset(fila, "numPlumasRecompenza");
        auto alcanzado = fila.find("alcanzado");
        // Only a JSON boolean true counts; the type is tested first because get<bool>() throws on
        // other types.
        n.alcanzado = alcanzado != fila.end() && alcanzado->is_boolean() && alcanzado->get<bool>();
        d.niveles.push_back(n);
    }
    return d;
}

bool DatosNiveles::ActualizarRecompensas(const std::string& json) {
    const Json data = Json::parse(json, nullptr, false);
    if (!data.is_array()) {
        platform::log("DataNiveles: la lista de niveles no es un arreglo");
        return false;
    }
    // Runs over the table's rows, so surplus server elements are ignored. With three rows and
    // feathers 5, -1, 8, row 0 takes 5, then row 1 stops the merge: rows 1 and 2 keep their
    // rewards and the result is false.
    for (std::size_t r = 0; r < niveles.size(); ++r) {
        std::optional<std::int32_t> plumas;
        // The size test must come first, as indexing a const array past its end is undefined.
        if (r < data.size() && data[r].is_object()) {
            auto it = data[r].find("feather");
            if (it != data[r].end()) plumas = ConversionJson::Entero(*it);
        }
        // A negative reward would take feathers away: refused like a row
        // that does not convert.
        if (!plumas || *plumas < 0) {
            platform::log("DataNiveles: el nivel " + std::to_string(r) + " no tiene recompensa válida");
            return false;
        }
        niveles[r].numPlumasRecompenza = *plumas;
    }
    return true;
}

// Each row is tested on its own: thresholds 0, 100 and 250 with 120 experience flag the first two.
void DatosNiveles::MarcarAlcanzados(int experiencia) {
    for (Nivel& n : niveles)
        if (experiencia >= n.expNecesaria) n.alcanzado = true;
}
