#include "screens/timer/controlador_temporizador.h"

#include <algorithm>

#include "platform/services.h"
#include "state/datos_juego.h"

// The system's media controls while a sitting runs: what they show of it,
// and what their requests do, as the screen's own buttons would.

void ControladorTemporizador::Publicar() {
    platform::MediaSession* medios = platform::services().media_session;
    if (!medios || !publicado || !sesion) return;
    const double ahora = Ahora();
    platform::MediaSession::State e;
    e.status = sesion->Corriendo() ? platform::MediaSession::Status::Playing : platform::MediaSession::Status::Paused;
    e.track_id = "temporizador";
    e.title = kTitulo;
    e.artist = "Velunora";
    e.album = sesion->Ajustes().abierto ? "Sin límite de tiempo" : TextoMinutos(sesion->Ajustes().minutos);
    // The controls show the time left as the length less the place; with
    // no end there is no length, only the time sat.
    e.length_us = std::int64_t(sesion->Duracion() * 1e6);
    e.position_us = std::int64_t(sesion->Transcurrido(ahora) * 1e6);
    e.volume = DatosJuego::volumenReproductor();
    medios->publish(e);
}

void ControladorTemporizador::CerrarSesionMedios() {
    if (!publicado) return;
    publicado = false;
    if (platform::MediaSession* medios = platform::services().media_session) {
        medios->set_handler({});
        medios->publish({});
    }
}

void ControladorTemporizador::OnOrdenSesion(const platform::MediaSession::Request& orden) {
    if (!sesion || !publicado) return;
    using Orden = platform::MediaSession::Command;
    switch (orden.command) {
    case Orden::Play:
        if (!sesion->Corriendo()) OnBtnPausa();
        break;
    case Orden::Pause:
        if (sesion->Corriendo()) OnBtnPausa();
        break;
    case Orden::PlayPause:
        OnBtnPausa();
        break;
    case Orden::Stop:
        OnBtnTerminar();
        break;
    case Orden::SetVolume: {
        const float v = std::clamp(float(orden.volume), 0.0f, 1.0f);
        DatosJuego::setVolumenReproductor(v);
        if (ambiente) ambiente->set_volume(v);
        if (campana) campana->set_volume(v);
        Publicar();
        break;
    }
    case Orden::Seek:
    case Orden::SetPosition:
        // The time sat is not a track: nothing to move.
        break;
    }
}
