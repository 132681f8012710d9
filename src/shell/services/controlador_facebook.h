#pragma once

#include <functional>

#include "platform/social.h"

// The social account for the whole app: the SDK's start, sign-in, the
// player's name and picture, the registration on the app's server, sign-out,
// sharing and invitations. Screens hand in callbacks bound to their watch,
// so one that arrives after its screen is gone does nothing.
class ControladorFacebook {
public:
    using Callback = std::function<void()>;

    ControladorFacebook() = delete;

    // The SDK's own logged-in state; the app keeps no flag of its own.
    static bool estaLogueado();

    static void Inicializar();
    // Absent callbacks are stored as absent. Before the SDK is ready this
    // only starts it; while someone is logged in it does nothing at all.
    static void LogIn(Callback onComplete, Callback onUserDataComplete = nullptr, Callback onProfilePic = nullptr);
    // Server logout (with the token still stored), profile cleared, SDK logout.
    static void LogOut();
    // An absent callback keeps the one stored by the last share.
    static void Compartir(Callback onCompartirCompleto = nullptr);
    // onEnviada runs once the invitation went out (neither cancelled nor
    // failed).
    static void InvitarAmigos(Callback onEnviada = nullptr);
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
    static void OnLoginComplete(const platform::SocialSdk::LoginResult& result);
    static void OnObtenerDatosUsuarioComplete(const platform::SocialSdk::GraphResult& result);
    static void OnObtenerFotoPerfil(const platform::SocialSdk::GraphResult& result);
    static void OnShareComplete(const platform::SocialSdk::ShareResult& result);
    static void OnAppRequestComplete(const platform::SocialSdk::AppRequestResult& result);

    static inline Callback onLogginComplete;
    static inline Callback onGetUserDataComplete;
    static inline Callback onShareAppComplete;
    static inline Callback onGetProfilePicComplete;
    static inline Callback onInvitacionEnviada;
};
