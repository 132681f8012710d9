/*
 * Drives the social account through the platform's social SDK and passes the results to
 * DatosJugador and the app's server. A sign-in runs LogIn, then OnLoginComplete, which stores the
 * user's id and token, then requests the profile and the picture and registers the player. Success
 * callbacks live in static fields shared by the whole app, so a newer call can replace them while
 * an answer is pending. Failure callbacks travel inside the lambda of their own attempt instead.
 * Inicializar has to have finished before LogIn can open a sign-in page.
 */
#include "shell/services/controlador_facebook.h"

#include "net/mi_servicio_data.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/services.h"
#include "platform/system.h"
#include "state/datos_jugador.h"

using platform::SocialSdk;

namespace {

SocialSdk& Sdk() { return *platform::services().social; }
platform::System& Sistema() { return *platform::services().system; }

// Calling an empty std::function throws, and the stored callbacks are often absent, so they are
// run through here.
void Llamar(const ControladorFacebook::Callback& f) {
    if (f) f();
}

// A member's value as text: strings as they are, anything else as JSON.
std::string Texto(const platform::Json& valor) {
    // Calling dump() on a string would keep its JSON quotes, so strings are taken out directly; a
    // number such as 12 becomes the text 12.
    return valor.is_string() ? valor.get<std::string>() : valor.dump();
}

}  // namespace

bool ControladorFacebook::estaLogueado() { return Sdk().logged_in(); }

void ControladorFacebook::Inicializar() {
    platform::log("Inicializando...");
    // An SDK that is already up gets no second init; it only repeats the two steps that
    // OnInitComplete performs after a first start.
    if (Sdk().initialized()) {
        Sdk().activate_app();
        Sdk().set_share_dialog_mode(SocialSdk::ShareDialogMode::Feed);
        return;
    }
    Sdk().init(OnInitComplete, OnHideUnity);
}

void ControladorFacebook::OnInitComplete() {
    Sdk().activate_app();
    Sdk().set_share_dialog_mode(SocialSdk::ShareDialogMode::Feed);
}

// Passed to init as its second callback; the app changes nothing when it runs.
void ControladorFacebook::OnHideUnity(bool) {}

bool ControladorFacebook::LogIn(Callback onComplete, Callback onUserDataComplete, Callback onProfilePic,
                               CallbackFallo onFallo) {
    platform::log("Loggeando...");
    // Stored before any check, so these replace the previous callbacks even when the call ends up
    // returning false.
    onLogginComplete = std::move(onComplete);
    onGetUserDataComplete = std::move(onUserDataComplete);
    onGetProfilePicComplete = std::move(onProfilePic);
    if (!Sdk().initialized()) {
        Inicializar();
        return false;
    }
    if (Sdk().logged_in()) return false;
    // The failure goes to this attempt's screen, not to a later one's.
    Sdk().log_in_with_read_permissions({"public_profile", "email"},
                                       [onFallo](const SocialSdk::LoginResult& r) { OnLoginComplete(r, onFallo); });
    return true;
}

void ControladorFacebook::CancelarLogIn() { Sdk().cancel_dialog(); }

bool ControladorFacebook::LogInDeVueltaEn(const std::string& pantalla) {
    // An empty name never matches, even if the SDK's own answer is empty too.
    return !pantalla.empty() && Sdk().sign_in_returned_to() == pantalla;
}

void ControladorFacebook::OnLoginComplete(const SocialSdk::LoginResult& result, const CallbackFallo& onFallo) {
    // Nothing is stored and no success callback runs on this path. When several flags are set,
    // no_browser wins over refused, and a plain cancel or any other error is reported as
    // Silencioso.
    if (!result.error.empty() || result.cancelled) {
        platform::log(result.no_browser ? "No se pudo loggear: no se pudo abrir el navegador"
                      : result.refused  ? "No se pudo loggear: respuesta rechazada"
                                        : "No se pudo loggear");
        if (onFallo)
            onFallo(result.no_browser ? FalloLogIn::SinNavegador
                    : result.refused  ? FalloLogIn::Rechazado
                                      : FalloLogIn::Silencioso);
        return;
    }
    // The screen hears of the login before the token is stored.
    Llamar(onLogginComplete);
    // The token has to be stored before RegistrarJugador below, because CuerpoRegistro reads it
    // back from DatosJugador.
    DatosJugador::setFbID(result.user_id);
    DatosJugador::setFbToken(result.token);
    ObtenerDatosUsuario();
    // The parameter is taken by value, so the stored callback is copied and then moved back into
    // the same field; calling without an argument here would erase it.
    ObtenerFotoPerfil(onGetProfilePicComplete);
    RegistrarJugador();
}

void ControladorFacebook::ObtenerDatosUsuario() {
    Sdk().graph_request("me?fields=last_name,email,first_name,gender", SocialSdk::HttpMethod::Get,
                        OnObtenerDatosUsuarioComplete);
}

void ControladorFacebook::OnObtenerDatosUsuarioComplete(const SocialSdk::GraphResult& result) {
    // A failed request leaves the stored profile alone and does not run onGetUserDataComplete, so
    // a caller can't count on hearing back.
    if (!result.error.empty() || result.cancelled) return;
    const platform::Json& r = result.answer;
    if (!r.is_object()) return;
    // A member that is missing keeps what was stored before.
    if (r.contains("first_name")) DatosJugador::setNombre(Texto(r["first_name"]));
    if (r.contains("last_name")) DatosJugador::setApellido(Texto(r["last_name"]));
    if (r.contains("email")) DatosJugador::setEmail(Texto(r["email"]));
    Llamar(onGetUserDataComplete);
}

void ControladorFacebook::ObtenerFotoPerfil(Callback onComplete) {
    // The callback waits in the shared field, so a second request made before the first answers
    // takes over its callback.
    onGetProfilePicComplete = std::move(onComplete);
    Sdk().graph_request("/me/picture?redirect=false&height=200&width=200", SocialSdk::HttpMethod::Get,
                        OnObtenerFotoPerfil);
}

void ControladorFacebook::OnObtenerFotoPerfil(const SocialSdk::GraphResult& result) {
    // A failed request keeps the old picture and calls nothing back, unlike an answer without an
    // address, which clears the picture and does notify.
    if (!result.error.empty() || result.cancelled) return;
    const platform::Json& r = result.answer;
    // Each level is checked before it is entered, so url stays null unless data.url exists and is
    // a string.
    const platform::Json* url = nullptr;
    if (r.is_object() && r.contains("data") && r["data"].is_object() && r["data"].contains("url") &&
        r["data"]["url"].is_string())
        url = &r["data"]["url"];
    // An answer without an address is a picture that could not be had.
    if (!url) {
        DatosJugador::fotoPerfil = {};
        Llamar(onGetProfilePicComplete);
        return;
    }
    // The field is read when the image arrives, not now, so the callback that runs is whichever is
    // stored by then.
    MiServicioData::GET_IMAGEN(url->get<std::string>(), [](platform::Sprite imagen) {
        DatosJugador::fotoPerfil = std::move(imagen);
        Llamar(onGetProfilePicComplete);
    });
}

std::string ControladorFacebook::CuerpoRegistro() {
    // The ordered type keeps members as they are inserted; the plain JSON type would sort them by
    // name.
    platform::OrderedJson cuerpo;
    cuerpo["appversion"] = Sistema().app_version();
    cuerpo["app_id"] = 1;
    cuerpo["tokendevice"] = Sistema().device_id();
    cuerpo["accesstoken"] = DatosJugador::fbToken();
    return cuerpo.dump();
}

void ControladorFacebook::RegistrarJugador() {
    // Offline, the registration is dropped without a retry; it is sent again only when something
    // calls this method again.
    if (!Sistema().internet_reachable()) return;
    MiServicioData::POST_RAW_JSON(MiServicioData::REGISTRAR_FACEBOOK(), CuerpoRegistro());
}

// The token is copied into the header as the request is built, so clearing the profile afterwards
// doesn't affect it. Offline, no request is made, but LogOut still clears the profile and signs
// out of the SDK.
void ControladorFacebook::DeslogearJugador() {
    if (!Sistema().internet_reachable()) return;
    MiServicioData::GET(MiServicioData::LOGOUT_FACEBOOK(),
                        {{"Content-Type", "application/json"}, {"Authorization", "Bearer " + DatosJugador::fbToken()}},
                        std::nullopt);
}

void ControladorFacebook::LogOut() {
    // The request takes the token now, before the profile goes.
    DeslogearJugador();
    DatosJugador::BorrarDatos();
    Sdk().log_out();
}

void ControladorFacebook::Compartir(Callback onCompartirCompleto, Callback onSinNavegador) {
    Sdk().share_link({VELUNORA_PAGINA_SOCIAL, "Velunora", "Descripcion Velunora", ""},
                     [onSinNavegador](const SocialSdk::ShareResult& r) { OnShareComplete(r, onSinNavegador); });
    // Only a callback that is present replaces the stored one; assigning without the test would
    // erase the callback kept from the last share.
    if (onCompartirCompleto) onShareAppComplete = std::move(onCompartirCompleto);
}

void ControladorFacebook::OnShareComplete(const SocialSdk::ShareResult& result, const Callback& onSinNavegador) {
    // A page no browser showed was never shared: nothing to pay.
    if (result.no_browser) {
        platform::log("No se pudo compartir: no se pudo abrir el navegador");
        Llamar(onSinNavegador);
        return;
    }
    // An error that is not a cancel counts as a share.
    if (result.cancelled) return;
    Llamar(onShareAppComplete);
}

void ControladorFacebook::InvitarAmigos(Callback onEnviada, Callback onSinNavegador) {
    onInvitacionEnviada = std::move(onEnviada);
    Sdk().app_request({"Ven y prueba esta app de meditaciones", "Velunora", ""},
                      [onSinNavegador](const SocialSdk::AppRequestResult& r) { OnAppRequestComplete(r, onSinNavegador); });
}

// An invitation is no share: it never runs the share's callback, which
// would pay or confirm a share that did not happen.
void ControladorFacebook::OnAppRequestComplete(const SocialSdk::AppRequestResult& result,
                                               const Callback& onSinNavegador) {
    if (result.no_browser) {
        platform::log("No se pudo invitar: no se pudo abrir el navegador");
        Llamar(onSinNavegador);
        return;
    }
    // Stricter than a share: here an error counts as not sent, so onInvitacionEnviada runs only
    // for a clean result.
    if (result.cancelled || !result.error.empty()) return;
    Llamar(onInvitacionEnviada);
}

// Covers the static fields only; the failure callbacks held by requests already under way are
// untouched.
void ControladorFacebook::ReiniciarCallbacks() {
    onLogginComplete = nullptr;
    onGetUserDataComplete = nullptr;
    onShareAppComplete = nullptr;
    onGetProfilePicComplete = nullptr;
    onInvitacionEnviada = nullptr;
}
