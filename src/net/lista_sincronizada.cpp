/*
 * Turns a server answer into a stored list in two steps. LeerData parses the text through Leer and
 * takes out its "data" array; Aceptar then offers a list to the caller's converter and writes it
 * to the preference store only after the converter has taken it.
 */
#include "net/lista_sincronizada.h"

#include "platform/log.h"
#include "platform/preference_store.h"
#include "platform/services.h"

std::optional<platform::Json> ListaSincronizada::Leer(std::string_view texto, std::string_view que) {
    const std::string nombre(que);
    platform::JsonRefusal porque = platform::JsonRefusal::None;
    std::optional<platform::Json> json =
        platform::parse_json_capped(texto, &porque, {kTamanoMaximo, kProfundidadMaxima});
    switch (porque) {
        case platform::JsonRefusal::None: break;
        case platform::JsonRefusal::TooLarge:
            platform::log("Lista de " + nombre + " rechazada: " + std::to_string(texto.size()) + " bytes");
            break;
        case platform::JsonRefusal::TooDeep:
            platform::log("Lista de " + nombre + " rechazada: anidada a más de " +
                          std::to_string(kProfundidadMaxima) + " niveles");
            break;
        case platform::JsonRefusal::NotJson: platform::log("Lista de " + nombre + " rechazada: no es JSON"); break;
    }
    return json;
}

std::optional<platform::Json> ListaSincronizada::LeerData(std::string_view respuesta, std::string_view que) {
    std::optional<platform::Json> json = Leer(respuesta, que);
    auto data = json && json->is_object() ? json->find("data") : platform::Json::iterator{};
    // The order matters: the first two tests stop before an absent value or a default iterator is
    // compared with end(). An empty "data" array passes here and is turned down later by Aceptar.
    if (!json || !json->is_object() || data == json->end() || !data->is_array()) {
        platform::log("Respuesta de " + std::string(que) + " sin lista \"data\"");
        return std::nullopt;
    }
    return std::move(*data);
}

bool ListaSincronizada::Aceptar(const std::string& clave, const platform::Json& lista, std::string_view que,
                                const std::function<bool(const platform::Json&)>& convertir) {
    const std::string nombre(que);
    if (!lista.is_array() || lista.empty()) {
        platform::log("Lista de " + nombre + " vacía: se queda la anterior");
        return false;
    }
    if (!convertir(lista)) {
        platform::log("Lista de " + nombre + " que no se puede convertir: se queda la anterior");
        return false;
    }
    // Written compactly, with non-ASCII text left as UTF-8. The replace handler substitutes
    // invalid UTF-8 bytes; the default one would throw, after convertir had already taken the
    // list.
    platform::preferences().set_string(clave, lista.dump(-1, ' ', false, platform::Json::error_handler_t::replace));
    platform::preferences().save();
    return true;
}
