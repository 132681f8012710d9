/*
 * Asks the app's server for the player's friends at start, if signed in, and passes the invite
 * button on to ControladorFacebook, whose two outcomes go to the hooks the layout sets.
 */
#include "screens/account/amigos_facebook.h"

#include "net/mi_servicio_data.h"
#include "platform/engine/watch.h"
#include "shell/services/controlador_facebook.h"
#include "state/datos_jugador.h"

void AmigosFacebook::start() {
    if (ControladorFacebook::estaLogueado()) ObtenerAmigos();
}

void AmigosFacebook::ObtenerAmigos() {
    MiServicioData::GET(MiServicioData::OBTENER_AMIGOS(),
                        {{"Content-Type", "application/json"}, {"Authorization", "Bearer " + DatosJugador::fbToken()}},
                        std::nullopt, platform::guarded(watch(), [this](std::string r) { OnObtenerAmigosCompleto(r); }));
}

void AmigosFacebook::OnObtenerAmigosCompleto(const std::string&) {}

void AmigosFacebook::OnBtnInvitarAmigos() {
    platform::Watch w = watch();
    ControladorFacebook::InvitarAmigos(platform::guarded(w, [this] {
                                           // Calling an empty std::function throws, so both hooks
                                           // are tested first and a layout may leave either one
                                           // unset.
                                           if (onInvitacionEnviada) onInvitacionEnviada();
                                       }),
                                       platform::guarded(w, [this] {
                                           if (onSinNavegador) onSinNavegador();
                                       }));
}
