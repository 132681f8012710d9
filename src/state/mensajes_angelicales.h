#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/json.h"
#include "state/mensaje_angelical.h"

// The angelic messages: the list last received from the server (kept under
// "VLA_MensajesAngelicales"), or the built-in asset "MensajesAngelicales"
// before any sync. Loaded on first use and held for the process.
class MensajesAngelicales {
public:
    MensajesAngelicales() = delete;

    // The current list; never empty while the built-in asset can be read.
    static const std::vector<MensajeAngelical>& mensajes();

    // Takes the server's list (its text member is "message") and stores and
    // uses it, in the stored form, only when every element converts
    // (ListaSincronizada::Aceptar): a broken or empty answer never replaces a
    // good list. Never throws.
    static void ActualizarDataMensajes(const std::string& json);
    // The same for a list already read (ListaSincronizada::LeerData); whether
    // it was taken.
    static bool ActualizarDataMensajes(const platform::Json& lista);

    // One message drawn at random from the current list.
    static std::string ObtenerMensajeAngelical();

    // A list in the stored form: nothing unless it is a non-empty array
    // whose every element has an integer "id" and a non-empty text
    // `miembroTexto`.
    static std::optional<std::vector<MensajeAngelical>> Convertir(const std::string& json,
                                                                  const char* miembroTexto = "mensaje");

    // Forgets the list held for the process, so a test starts afresh.
    static void ReiniciarCache();

private:
    static void InitMensajes();

    static inline std::optional<std::vector<MensajeAngelical>> _mensajes;
};
