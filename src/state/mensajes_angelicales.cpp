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

// The server's element with its text member under the stored name, every
// other member as it came and in its place. Only the member's name changes:
// the texts are kept exactly as written.
platform::OrderedJson Renombrado(const platform::OrderedJson& elemento) {
    if (!elemento.is_object() || !elemento.contains("message")) return elemento;
    platform::OrderedJson r = platform::OrderedJson::object();
    for (auto it = elemento.begin(); it != elemento.end(); ++it) {
        if (it.key() == "mensaje") continue;  // the server's "message" wins
        r[it.key() == "message" ? "mensaje" : it.key()] = it.value();
    }
    return r;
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
    const platform::Json lista = platform::Json::parse(json, nullptr, false);
    if (!lista.is_array() || lista.empty()) return std::nullopt;
    std::vector<MensajeAngelical> r;
    r.reserve(lista.size());
    for (const platform::Json& e : lista) {
        if (!e.is_object()) return std::nullopt;
        auto id = e.find("id");
        auto texto = e.find(miembroTexto);
        if (id == e.end() || texto == e.end() || !texto->is_string()) return std::nullopt;
        std::optional<std::int32_t> numero = ConversionJson::Entero(*id);
        const std::string& mensaje = texto->get_ref<const std::string&>();
        if (!numero || mensaje.empty()) return std::nullopt;
        r.push_back({*numero, mensaje});
    }
    return r;
}

void MensajesAngelicales::ActualizarDataMensajes(const std::string& json) {
    platform::OrderedJson lista = platform::OrderedJson::parse(json, nullptr, false);
    if (lista.is_array())
        for (auto& e : lista) e = Renombrado(e);
    const std::string guardar =
        lista.is_discarded() ? std::string() : lista.dump(-1, ' ', false, platform::OrderedJson::error_handler_t::replace);
    // Converted before anything is stored, so a bad answer leaves both the
    // stored list and the current one as they were.
    std::optional<std::vector<MensajeAngelical>> convertida = Convertir(guardar);
    if (!convertida) {
        platform::log("MensajesAngelicales: la lista del servidor no es válida; se conserva la anterior");
        return;
    }
    platform::preferences().set_string(kClave, guardar);
    platform::preferences().save();
    _mensajes = std::move(*convertida);
}

std::string MensajesAngelicales::ObtenerMensajeAngelical() {
    const std::vector<MensajeAngelical>& lista = mensajes();
    if (lista.empty()) return kMensajeDeReserva;
    std::uniform_int_distribution<std::size_t> indice(0, lista.size() - 1);
    return lista[indice(Generador())].mensaje;
}

void MensajesAngelicales::ReiniciarCache() { _mensajes.reset(); }
