#include "screens/meditation/reproductor_meditacion.h"

#include <algorithm>
#include <functional>
#include <string>

#include "catalogue/tema_meditacion.h"
#include "platform/engine/engine.h"
#include "platform/engine/group.h"
#include "platform/engine/image.h"
#include "platform/engine/node.h"
#include "platform/engine/slider.h"
#include "platform/engine/text.h"
#include "platform/log.h"
#include "platform/preference_store.h"
#include "platform/resources.h"
#include "platform/services.h"
#include "screens/meditation/controlador_meditaciones.h"
#include "screens/meditation/menu_meditaciones.h"
#include "state/datos_juego.h"
#include "state/diario_practica.h"
#include "state/experiencia.h"
#include "ui/util_ui.h"

namespace {

platform::MusicPlayer* Musica() { return platform::services().music; }

}  // namespace

void ReproductorMeditacion::start() {
    MostrarImagen(spPlay);
    const platform::Engine& e = platform::engine();
    posInicial = {float(e.screen_width()) / float(e.screen_height()) * platform::Engine::kReferenceHeight, 0};
    // The controller's slide in, already under way, moves it on from here.
    node().rect.anchored_position = posInicial;
}

void ReproductorMeditacion::update() {
    if (!tocandoAudio) return;
    const float p = Reproducido();
    AcumularEscucha(p);
    MostrarTiempo(p);
    PublicarSesion(p);
    if (int s = int(p); s / kCadaSegundos != guardado_ / kCadaSegundos) GuardarPosicion(s);
}

float ReproductorMeditacion::Reproducido() {
    platform::MusicPlayer* musica = Musica();
    const float ms = musica ? float(musica->position_ms(audioId)) : 0.0f;
    return std::clamp(ms / 1000.0f, 0.0f, std::max(duracion, 0.0f));
}

void ReproductorMeditacion::MostrarTiempo(float p) {
    const float fraccion = duracion > 0 ? p / duracion : 0.0f;
    if (sliderTiempo) sliderTiempo->fill_amount = fraccion;
    if (tiempoTranscurrido) tiempoTranscurrido->content = UtilUI::FormatearTiempo(duracion - p);
    if (sliderBuscar) sliderBuscar->set_value_without_notify(fraccion);
}

void ReproductorMeditacion::Mostrar(TemaMeditacion* pTema, const Meditacion* pMeditacion) {
    tema = pTema;
    meditacion = pMeditacion ? *pMeditacion : Meditacion{};

    tocandoAudio = false;
    MostrarImagen(spPlay);
    if (sliderTiempo) sliderTiempo->fill_amount = 0;

    if (fondo && tema) fondo->sprite = tema->fondo;
    if (titulo) titulo->content = meditacion.nombre;
    if (descripcion) descripcion->content = meditacion.descripcion;

    audioId = meditacion.audioId;
    if (platform::MusicPlayer* musica = Musica()) musica->seek(audioId, 0);
    escuchado_ = 0;
    ultimaPosicion_ = 0;
    duracion = meditacion.audioDuracion;
    if (tiempoTranscurrido) tiempoTranscurrido->content = UtilUI::FormatearTiempo(duracion);
    if (sliderBuscar) sliderBuscar->set_value_without_notify(0);

    // Opening rewinds, as always; where it was left is one click away.
    guardado_ = PosicionGuardada(meditacion);
    const bool continuar = guardado_ > 0 && float(guardado_) < duracion;
    if (txtContinuar && continuar) txtContinuar->content = "Continuar en " + UtilUI::FormatearTiempo(float(guardado_));
    if (btnContinuar) btnContinuar->set_active(continuar);

    // The slider's event applies the level only when the value changes; the
    // track must get it even when the slider already stands there.
    if (sliderVolumen) {
        sliderVolumen->set_value_without_notify(DatosJuego::volumenReproductor());
        AplicarVolumen();
    }

    abierto_ = true;
    if (platform::MediaSession* sesion = platform::services().media_session)
        sesion->set_handler(platform::guarded(
            watch(), [this](const platform::MediaSession::Request& orden) { OnOrdenSesion(orden); }));
    PublicarSesion(0);
}

void ReproductorMeditacion::OnPlayPauseClick() {
    platform::log("OnPlayPauseClick");
    platform::MusicPlayer* musica = Musica();
    if (!musica) return;
    if (tocandoAudio) {
        platform::log("PAUSE");
        musica->pause(audioId);
    } else if (!musica->is_playing(audioId)) {
        platform::log("PLAY");
        musica->play(audioId, platform::guarded(watch(), [this](platform::TrackId val) { OnTerminarReproduccion(val); }));
        if (sliderVolumen) musica->set_volume(audioId, sliderVolumen->value(), -1.0f);
    }
    MostrarImagen(tocandoAudio ? spPlay : spPause);
    if (tocandoAudio) AcumularEscucha(Reproducido());
    ultimaPosicion_ = Reproducido();
    tocandoAudio = !tocandoAudio;
    if (tocandoAudio && btnContinuar) btnContinuar->set_active(false);
    if (!tocandoAudio) GuardarPosicion(int(Reproducido()));
    PublicarSesion(Reproducido());
}

void ReproductorMeditacion::OnVolumenChange() {
    // The slider and the media controls both come here: the next opening
    // starts where the user left it.
    if (sliderVolumen) DatosJuego::setVolumenReproductor(sliderVolumen->value());
    AplicarVolumen();
}

void ReproductorMeditacion::AplicarVolumen() {
    if (platform::MusicPlayer* musica = Musica(); musica && sliderVolumen)
        musica->set_volume(audioId, sliderVolumen->value(), -1.0f);
    PublicarSesion(Reproducido());
}

void ReproductorMeditacion::OnBtnCerrar() {
    // Kept before the rewind, so the next opening can offer to go on.
    if (tocandoAudio || Reproducido() > 0) GuardarPosicion(int(Reproducido()));
    if (tocandoAudio) AcumularEscucha(Reproducido());
    RegistrarEscucha();
    if (platform::MusicPlayer* musica = Musica()) {
        if (musica->is_playing(audioId)) musica->pause(audioId);
        musica->seek(audioId, 0);
    }
    tocandoAudio = false;
    CerrarSesion();
}

void ReproductorMeditacion::OnTerminarReproduccion(int val) {
    platform::log("OnTerminarReproduccion");
    platform::log(std::to_string(val));
    // The last frame's share of the track, up to its end.
    if (tocandoAudio) AcumularEscucha(duracion);
    RegistrarEscucha();

    int experiencia = Experiencia::kRepeticion;
    // The copy is the selected meditation; its completion is read from the
    // store by its identifiers, as the catalogue's record would read it.
    if (!meditacion.completado()) {
        meditacion.setCompletado(true);
        if (tema) tema->DesbloquearSiguienteMeditacion(meditacion);
        if (controlador && controlador->menuMeditaciones) controlador->menuMeditaciones->ActualizarMeditacionesUI();
        experiencia = Experiencia::kPrimeraVez;
    }

    if (controlador) controlador->experienciaGanada = experiencia;
    // The day is recorded exactly once per finished meditation, whether or
    // not a level was reached; a daily reward waits for the level-up to close.
    if (DatosJuego::AgregarExperiencia(experiencia)) {
        DatosJuego::ReclamarRecompenzaNivelActual();
        std::function<void()> despues;
        if (DatosJuego::PrimeraMeditacion() && controlador)
            despues = [c = controlador, vigia = controlador->watch()] {
                if (vigia.alive()) c->MostrarPopUpRecompensaDiaria();
            };
        if (controlador) controlador->MostrarPopUpLevelUp(std::move(despues));
    } else if (DatosJuego::PrimeraMeditacion()) {
        if (controlador) controlador->MostrarPopUpRecompensaDiaria();
    }

    if (platform::MusicPlayer* musica = Musica(); musica && musica->is_playing(audioId)) musica->pause(audioId);
    MostrarImagen(spPause);
    tocandoAudio = false;
    // Played to its end: the next opening has nothing to go on from.
    GuardarPosicion(0);
    CerrarSesion();
    if (controlador) controlador->OnBtnReproductorRegresar();
}

void ReproductorMeditacion::MostrarImagen(const platform::Sprite& sprite) {
    if (iconoPlayPause) iconoPlayPause->sprite = sprite;
}

// ---- seeking and picking up where it was left ---------------------------------

namespace {

// Never quite at the end: a track played from its very end would finish at
// once and count as listened.
constexpr float kMargenFinal = 1.0f;

}  // namespace

std::string ReproductorMeditacion::ClavePosicion(const Meditacion& m) {
    return "VLA_Meditacion_Posicion" + m.temaID + m.id;
}

int ReproductorMeditacion::PosicionGuardada(const Meditacion& m) {
    return std::max(0, platform::preferences().get_int(ClavePosicion(m), 0));
}

void ReproductorMeditacion::GuardarPosicion(int segundos) {
    // At its end there is nothing to go on with.
    if (duracion > 0 && float(segundos) >= duracion) segundos = 0;
    if (segundos == guardado_ || meditacion.id.empty()) return;
    guardado_ = segundos;
    platform::PreferenceStore& prefs = platform::preferences();
    if (segundos > 0)
        prefs.set_int(ClavePosicion(meditacion), segundos);
    else
        prefs.delete_key(ClavePosicion(meditacion));
    prefs.save();
}

void ReproductorMeditacion::OnBuscar(float fraccion) {
    if (duracion <= 0) return;
    const float p = std::clamp(fraccion * duracion, 0.0f, std::max(0.0f, duracion - kMargenFinal));
    if (platform::MusicPlayer* musica = Musica()) musica->seek(audioId, std::int32_t(p * 1000.0f));
    // What lies between is not heard; counting goes on from the new place.
    if (tocandoAudio) AcumularEscucha(Reproducido());
    ultimaPosicion_ = p;
    // Paused, nothing else would show the new place.
    MostrarTiempo(p);
    GuardarPosicion(int(p));
    PublicarSesion(p);
    if (platform::MediaSession* sesion = platform::services().media_session; sesion && abierto_)
        sesion->seeked(std::int64_t(p * 1e6f));
}

void ReproductorMeditacion::OnSaltar(float segundos) {
    if (duracion <= 0) return;
    OnBuscar((Reproducido() + segundos) / duracion);
}

void ReproductorMeditacion::OnBtnContinuar() {
    const int donde = PosicionGuardada(meditacion);
    if (btnContinuar) btnContinuar->set_active(false);
    if (duracion > 0) OnBuscar(float(donde) / duracion);
    if (!tocandoAudio) OnPlayPauseClick();
}

void ReproductorMeditacion::on_application_pause(bool pausada) {
    if (pausada && tocandoAudio) GuardarPosicion(int(Reproducido()));
}

// ---- the system's media controls ------------------------------------------------

void ReproductorMeditacion::PublicarSesion(float reproducido) {
    platform::MediaSession* sesion = platform::services().media_session;
    if (!sesion || !abierto_) return;
    platform::MediaSession::State e;
    e.status = tocandoAudio ? platform::MediaSession::Status::Playing : platform::MediaSession::Status::Paused;
    e.track_id = meditacion.temaID + "/" + meditacion.id;
    e.title = meditacion.nombre;
    e.artist = "Velunora";
    if (tema) {
        e.album = tema->titulo;
        if (platform::Resources* recursos = platform::services().resources; recursos && !tema->fondo.resource.empty())
            e.art_path = recursos->file_path(tema->fondo.resource);
    }
    e.length_us = std::int64_t(double(duracion) * 1e6);
    e.position_us = std::int64_t(double(reproducido) * 1e6);
    if (sliderVolumen) e.volume = sliderVolumen->value();
    sesion->publish(e);
}

void ReproductorMeditacion::CerrarSesion() {
    if (!abierto_) return;
    abierto_ = false;
    if (platform::MediaSession* sesion = platform::services().media_session) {
        sesion->set_handler({});
        sesion->publish({});
    }
}

void ReproductorMeditacion::OnOrdenSesion(const platform::MediaSession::Request& orden) {
    // Only what a click on the panel could do: nothing while it slides.
    const platform::Group* grupo = node().get<platform::Group>();
    if (!abierto_ || (grupo && !grupo->interactable)) return;
    using Orden = platform::MediaSession::Command;
    switch (orden.command) {
    case Orden::Play:
        if (!tocandoAudio) OnPlayPauseClick();
        break;
    case Orden::Pause:
        if (tocandoAudio) OnPlayPauseClick();
        break;
    case Orden::PlayPause:
        OnPlayPauseClick();
        break;
    case Orden::Stop:
        OnBtnCerrar();
        if (controlador) controlador->OnBtnReproductorRegresar();
        break;
    case Orden::Seek:
        OnSaltar(float(double(orden.position_us) / 1e6));
        break;
    case Orden::SetPosition:
        if (duracion > 0) OnBuscar(float(double(orden.position_us) / 1e6) / duracion);
        break;
    case Orden::SetVolume:
        // As the slider does it: the track and the controls follow.
        if (sliderVolumen) sliderVolumen->set_value(float(orden.volume));
        break;
    }
}

void ReproductorMeditacion::on_destroy() {
    // Left open as the screen goes (the app closes): stopped there.
    if (abierto_) {
        if (tocandoAudio) AcumularEscucha(Reproducido());
        RegistrarEscucha();
    }
    CerrarSesion();
}

// ---- the practice journal ---------------------------------------------------------

namespace {

// A frame's advance beyond its own time (plus what an audio buffer may
// bring at once) is a jump, not listening.
constexpr float kHolguraSegundos = 0.5f;

}  // namespace

void ReproductorMeditacion::AcumularEscucha(float p) {
    const float avance = p - ultimaPosicion_;
    ultimaPosicion_ = p;
    if (avance > 0 && avance <= platform::engine().delta_time() + kHolguraSegundos) escuchado_ += avance;
}

void ReproductorMeditacion::RegistrarEscucha() {
    const int segundos = int(escuchado_);
    escuchado_ = 0;
    if (segundos < DiarioPractica::kSegundosMinimos) return;
    platform::Clock* reloj = platform::services().clock;
    DiarioPractica::RegistrarSesion(tema ? tema->titulo : meditacion.nombre, segundos,
                                    reloj ? reloj->now() : platform::DateTime{});
}
