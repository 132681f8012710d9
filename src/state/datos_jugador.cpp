/*
 * Reads and writes the player's profile, with the access token in the credential store and the
 * other stored fields as plain preferences. The setters of the plain fields go through one helper
 * that writes and saves in one step. Both token accessors also clear a token found among the
 * preferences, so even reading it can change both stores.
 */
#include "state/datos_jugador.h"

#include <optional>

#include "platform/credential_store.h"
#include "platform/preference_store.h"
#include "platform/services.h"

namespace {

// The same key names the token in both stores, which is what lets a plain copy be found and moved.
constexpr const char* kToken = "FB_TOKEN";

// Dereferenced without a check, so the credential service must be set up before the token is used.
platform::CredentialStore& Credenciales() { return *platform::services().credentials; }

void GuardarTexto(const char* clave, const std::string& valor) {
    platform::preferences().set_string(clave, valor);
    platform::preferences().save();
}

}  // namespace

// When both stores hold a token the protected one is returned and the plain one is dropped.
std::string DatosJugador::fbToken() {
    auto& prefs = platform::preferences();
    std::optional<std::string> token = Credenciales().get(kToken);
    if (prefs.has_key(kToken)) {
        // Older versions kept the token in the clear: move it over (unless
        // the protected store already has one) and wipe the plain copy.
        if (!token) {
            token = prefs.get_string(kToken, "");
            // Copied before the plain key is deleted below, so the token is held somewhere at each
            // step.
            Credenciales().set(kToken, *token);
        }
        prefs.delete_key(kToken);
        prefs.save();
    }
    return token.value_or("");
}

void DatosJugador::setFbToken(const std::string& valor) {
    Credenciales().set(kToken, valor);
    // A plain copy left by an older version must not outlive the new token.
    if (platform::preferences().has_key(kToken)) {
        platform::preferences().delete_key(kToken);
        platform::preferences().save();
    }
}

void DatosJugador::setFbID(const std::string& valor) { GuardarTexto("FB_ID", valor); }

std::string DatosJugador::nombre() { return platform::preferences().get_string("Nombre", ""); }
void DatosJugador::setNombre(const std::string& valor) { GuardarTexto("Nombre", valor); }

std::string DatosJugador::apellido() { return platform::preferences().get_string("Apellido", ""); }
void DatosJugador::setApellido(const std::string& valor) { GuardarTexto("Apellido", valor); }

void DatosJugador::setEmail(const std::string& valor) { GuardarTexto("Email", valor); }

void DatosJugador::BorrarDatos() {
    auto& prefs = platform::preferences();
    Credenciales().remove(kToken);
    // kToken is in this list too: a plain copy left here would be moved back into the credential
    // store by the next fbToken().
    for (const char* clave : {kToken, "FB_ID", "Nombre", "Apellido", "Email", "Genero", "Edad"}) prefs.delete_key(clave);
    fotoPerfil = {};
}
