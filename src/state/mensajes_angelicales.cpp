#include "state/mensajes_angelicales.h"

#include <random>

#include "catalogue/conversion_json.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/preference_store.h"
#include "platform/resources.h"
#include "platform/services.h"

namespace {

constexpr const char* kClave = "VLA_MensajesAngelicales";
constexpr const char* kAsset = "MensajesAngelicales";
// Shown only when not even the built-in list can be read.
constexpr const char* kMensajeDeReserva = "Respira hondo y sonríe: hoy también estoy contigo.";

std::mt19937& Generador() {
    static std::mt19937 g{std::random_device{}()};
    return g;
}

// One element of a list: an integer "id" (a number or its decimal text, in
// 32 bits) and a non-empty text under `miembro`.
std::optional<MensajeAngelical> Elemento(const platform::OrderedJson& e, const char* miembro) {
    if (!e.is_object()) return std::nullopt;
    auto id = e.find("id");
    auto texto = e.find(miembro);
    if (id == e.end() || texto == e.end() || !texto->is_string()) return std::nullopt;
    std::optional<std::int32_t> numero;
    if (id->is_string())
        numero = ConversionJson::EnteroDeTexto(id->get<std::string>());
    else if (id->is_number_unsigned())
        numero = ConversionJson::EnteroDeTexto(std::to_string(id->get<std::uint64_t>()));
    else if (id->is_number_integer())
        numero = ConversionJson::EnteroDeTexto(std::to_string(id->get<std::int64_t>()));
    const std::string& mensaje = texto->get_ref<const std::string&>();
    if (!numero || mensaje.empty()) return std::nullopt;
    return MensajeAngelical{*numero, mensaje};
}

}  // namespace

const std::vector<MensajeAngelical>& MensajesAngelicales::mensajes() {
    if (!_mensajes) InitMensajes();
    return *_mensajes;
}

void MensajesAngelicales::InitMensajes() {
    const std::string guardado = platform::preferences().get_string(kClave, "");
    if (!guardado.empty()) {
        if (auto lista = Convertir(guardado)) {
            _mensajes = std::move(*lista);
            return;
        }
        platform::log("MensajesAngelicales: la lista guardada no se pudo leer; se usa la incluida");
    }
    auto* res = platform::services().resources;
    std::optional<std::string> asset = res ? res->load_text(kAsset) : std::nullopt;
    if (auto lista = asset ? Convertir(*asset) : std::nullopt) {
        _mensajes = std::move(*lista);
        return;
    }
    platform::log("MensajesAngelicales: la lista incluida no se pudo leer");
    _mensajes.emplace();
}

std::optional<std::vector<MensajeAngelical>> MensajesAngelicales::Convertir(const std::string& json,
                                                                            const char* miembroTexto) {
    const platform::OrderedJson lista = platform::OrderedJson::parse(json, nullptr, false);
    if (!lista.is_array() || lista.empty()) return std::nullopt;
    std::vector<MensajeAngelical> r;
    r.reserve(lista.size());
    for (const platform::OrderedJson& e : lista) {
        std::optional<MensajeAngelical> m = Elemento(e, miembroTexto);
        if (!m) return std::nullopt;
        r.push_back(std::move(*m));
    }
    return r;
}

void MensajesAngelicales::ActualizarDataMensajes(const std::string& json) {
    ActualizarDataMensajes(platform::OrderedJson::parse(json, nullptr, false));
}

void MensajesAngelicales::ActualizarDataMensajes(const platform::OrderedJson& lista) {
    // Converted before anything is stored, so a bad answer leaves both the
    // stored list and the current one as they were. Only "id" and the text
    // go on, under the stored names: the texts stay exactly as written, and
    // nothing else of the answer (however deep) is written back.
    std::vector<MensajeAngelical> convertida;
    platform::OrderedJson guardar = platform::OrderedJson::array();
    bool valida = lista.is_array() && !lista.empty();
    for (std::size_t i = 0; valida && i < lista.size(); ++i) {
        const platform::OrderedJson& e = lista[i];
        const char* miembro = e.is_object() && e.contains("message") ? "message" : "mensaje";
        std::optional<MensajeAngelical> m = Elemento(e, miembro);
        if (!m) {
            valida = false;
            break;
        }
        guardar.push_back({{"id", e["id"]}, {"mensaje", e[miembro]}});
        convertida.push_back(std::move(*m));
    }
    if (!valida) {
        platform::log("MensajesAngelicales: la lista del servidor no es válida; se conserva la anterior");
        return;
    }
    platform::preferences().set_string(kClave, guardar.dump());
    platform::preferences().save();
    _mensajes = std::move(convertida);
}

std::string MensajesAngelicales::ObtenerMensajeAngelical() {
    const std::vector<MensajeAngelical>& lista = mensajes();
    if (lista.empty()) return kMensajeDeReserva;
    std::uniform_int_distribution<std::size_t> indice(0, lista.size() - 1);
    return lista[indice(Generador())].mensaje;
}

void MensajesAngelicales::ReiniciarCache() { _mensajes.reset(); }
