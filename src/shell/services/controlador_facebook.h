#pragma once

#include <functional>
#include <string>

#include "platform/social.h"

// The social account for the whole app: the SDK's start, sign-in, the
// player's name and picture, the registration on the app's server, sign-out,
// sharing and invitations. Screens hand in callbacks bound to their watch,
// so one that arrives after its screen is gone does nothing.
class ControladorFacebook {
public:
    using Callback = std::function<void()>;
    // How a sign-in ended without a user: cancelled or failed with nothing
    // to say, no browser could show its page, or the answer that came back
    // was refused (the screen says so in the last two).
    enum class FalloLogIn { Silencioso, SinNavegador, Rechazado };
    using CallbackFallo = std::function<void(FalloLogIn fallo)>;

    ControladorFacebook() = delete;

    // The SDK's own logged-in state; the app keeps no flag of its own.
    static bool estaLogueado();

    static void Inicializar();
    // Absent callbacks are stored as absent. Before the SDK is ready this
    // only starts it; while someone is logged in it does nothing at all;
    // either way it returns false and calls nothing back. Otherwise the
    // sign-in page opens, and onFallo (this attempt's own) hears of its end
    // unless onComplete does.
    static bool LogIn(Callback onComplete, Callback onUserDataComplete = nullptr, Callback onProfilePic = nullptr,
                      CallbackFallo onFallo = nullptr);
    // Gives up the sign-in page waiting in the browser; it ends as cancelled.
    static void CancelarLogIn();
    // This run came back from the network's sign-in page (the browser left
    // the app for it) to finish a sign-in begun on `pantalla`: that screen
    // calls LogIn again, which takes the answer.
    static bool LogInDeVueltaEn(const std::string& pantalla);
    // Server logout (with the token still stored), profile cleared, SDK logout.
    static void LogOut();
    // An absent callback keeps the one stored by the last share. A share
    // whose page no browser could show is no share: onSinNavegador (this
    // share's own) runs instead.
    static void Compartir(Callback onCompartirCompleto = nullptr, Callback onSinNavegador = nullptr);
    // onEnviada runs once the invitation went out (neither cancelled nor
    // failed), onSinNavegador when no browser could show its page.
    static void InvitarAmigos(Callback onEnviada = nullptr, Callback onSinNavegador = nullptr);
    // Into DatosJugador::fotoPerfil; an absent callback replaces the stored one.
    static void ObtenerFotoPerfil(Callback onComplete = nullptr);
    static void ObtenerDatosUsuario();
    static void RegistrarJugador();
    static void DeslogearJugador();

    // The registration's body: one compact object, members in this order.
    static std::string CuerpoRegistro();

    // Forgets the pending callbacks, for tests.
    static void ReiniciarCallbacks();

private:
    static void OnInitComplete();
    static void OnHideUnity(bool mostrada);
    static void OnLoginComplete(const platform::SocialSdk::LoginResult& result, const CallbackFallo& onFallo);
    static void OnObtenerDatosUsuarioComplete(const platform::SocialSdk::GraphResult& result);
    static void OnObtenerFotoPerfil(const platform::SocialSdk::GraphResult& result);
    static void OnShareComplete(const platform::SocialSdk::ShareResult& result, const Callback& onSinNavegador);
    static void OnAppRequestComplete(const platform::SocialSdk::AppRequestResult& result,
                                     const Callback& onSinNavegador);

    static inline Callback onLogginComplete;
    static inline Callback onGetUserDataComplete;
    static inline Callback onShareAppComplete;
    static inline Callback onGetProfilePicComplete;
    static inline Callback onInvitacionEnviada;
};
