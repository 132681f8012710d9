#include "state/mensajes_angelicales.h"

#include <random>

#include "catalogue/conversion_json.h"
#include "net/lista_sincronizada.h"
#include "platform/engine/engine.h"
#include "platform/log.h"
#include "platform/preference_store.h"
#include "platform/resources.h"
#include "platform/services.h"

namespace {

constexpr const char* kClave = "VLA_MensajesAngelicales";
constexpr const char* kAsset = "MensajesAngelicales";
// Shown only when not even the built-in list can be read.
constexpr const char* kMensajeDeReserva = "Respira hondo y sonríe: hoy también estoy contigo.";

// The engine's, so a scripted run draws the same messages every time.
std::mt19937& Generador() {
    if (platform::Engine* e = platform::services().engine) return e->random();
    static std::mt19937 g{std::random_device{}()};
    return g;
}

// One element of a list: an integer "id" (a number or its decimal text, in
// 32 bits) and a non-empty text under `miembro`.
std::optional<MensajeAngelical> Elemento(const platform::Json& e, const char* miembro) {
    if (!e.is_object()) return std::nullopt;
    auto id = e.find("id");
    auto texto = e.find(miembro);
    if (id == e.end() || texto == e.end() || !texto->is_string()) return std::nullopt;
    std::optional<std::int32_t> numero = ConversionJson::Entero(*id);
    const std::string& mensaje = texto->get_ref<const std::string&>();
    if (!numero || mensaje.empty()) return std::nullopt;
    return MensajeAngelical{*numero, mensaje};
}

std::optional<std::vector<MensajeAngelical>> ConvertirLista(const platform::Json& lista, const char* miembro) {
    if (!lista.is_array() || lista.empty()) return std::nullopt;
    std::vector<MensajeAngelical> r;
    r.reserve(lista.size());
    for (const platform::Json& e : lista) {
        std::optional<MensajeAngelical> m = Elemento(e, miembro);
        if (!m) return std::nullopt;
        r.push_back(std::move(*m));
    }
    return r;
}

// The server's element in the stored form: its "id" and its text under
// "mensaje". Only the member's name changes; the text stays exactly as
// written. Anything else of the element is left out.
platform::Json FormaGuardada(const platform::Json& e) {
    if (!e.is_object()) return e;
    platform::Json r = platform::Json::object();
    if (auto id = e.find("id"); id != e.end()) r["id"] = *id;
    auto texto = e.find("message");
    if (texto == e.end()) texto = e.find("mensaje");
    if (texto != e.end()) r["mensaje"] = *texto;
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
    // Under the same caps as an answer: an older version may have stored anything.
    std::optional<platform::Json> lista = ListaSincronizada::Leer(json, "mensajes");
    return lista ? ConvertirLista(*lista, miembroTexto) : std::nullopt;
}

void MensajesAngelicales::ActualizarDataMensajes(const std::string& json) {
    if (std::optional<platform::Json> lista = ListaSincronizada::Leer(json, "mensajes")) ActualizarDataMensajes(*lista);
}

bool MensajesAngelicales::ActualizarDataMensajes(const platform::Json& lista) {
    platform::Json guardar = platform::Json::array();
    if (lista.is_array())
        for (const platform::Json& e : lista) guardar.push_back(FormaGuardada(e));
    // Converted before anything is stored, so a bad answer leaves both the
    // stored list and the current one as they were.
    return ListaSincronizada::Aceptar(kClave, guardar, "mensajes", [](const platform::Json& l) {
        std::optional<std::vector<MensajeAngelical>> convertida = ConvertirLista(l, "mensaje");
        if (convertida) _mensajes = std::move(*convertida);
        return convertida.has_value();
    });
}

std::string MensajesAngelicales::ObtenerMensajeAngelical() {
    const std::vector<MensajeAngelical>& lista = mensajes();
    if (lista.empty()) return kMensajeDeReserva;
    std::uniform_int_distribution<std::size_t> indice(0, lista.size() - 1);
    return lista[indice(Generador())].mensaje;
}

void MensajesAngelicales::ReiniciarCache() { _mensajes.reset(); }
